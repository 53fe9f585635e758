/* Stands in for the editor build's "bind.h": it declares what the generated header declares. */
#include "ui.h"
