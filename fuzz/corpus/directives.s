#include "x.s"
#ifdef A
#endif
