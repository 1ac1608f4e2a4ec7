// Which host generation this build targets. The build system defines
// QX_BUILD to one of the numbers below; everything that differs between the
// six deliverables is decided from it at compile time.
#pragma once

#define QX_BUILD_CS6 1
#define QX_BUILD_CC17_0 2
#define QX_BUILD_CC17_1 3
#define QX_BUILD_CC2014 4
#define QX_BUILD_CC2014_1 5
#define QX_BUILD_CC2015 6

#ifndef QX_BUILD
#error "QX_BUILD must name the host generation (1 = CS6 ... 6 = CC 2015)"
#endif

#if QX_BUILD < QX_BUILD_CS6 || QX_BUILD > QX_BUILD_CC2015
#error "QX_BUILD out of range"
#endif

// CS6 hosts compute in single precision; every later host in double.
#define QX_REAL_IS_FLOAT (QX_BUILD == QX_BUILD_CS6)
