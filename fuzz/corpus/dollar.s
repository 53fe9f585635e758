$ dollar text
$second
