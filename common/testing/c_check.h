/* CHECK for the tests written in plain C: a failed condition is reported with
 * its place and ends the calling function with 1. */
#ifndef DVR_TESTING_C_CHECK_H
#define DVR_TESTING_C_CHECK_H

#include <stdio.h>

#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      return 1;                                                               \
    }                                                                         \
  } while (0)

#endif /* DVR_TESTING_C_CHECK_H */
