// The three-byte counter functions are inline in counters.h: the area scan
// calls them for every entry.
#include "stats/counters.h"
