/* Declaration-only stand-in of the C entity interface the examples call. */
#ifndef EXAMPLE_API_QNSLEEP_H
#define EXAMPLE_API_QNSLEEP_H
void QNSleep(unsigned milliseconds);
#endif
