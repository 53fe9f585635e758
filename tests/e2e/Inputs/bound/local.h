/* Stands in for the editor build's common header: the generated file includes it first. */
