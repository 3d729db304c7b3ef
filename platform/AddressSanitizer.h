// Whether this build runs under the address sanitizer (QUJ_ADDRESS_SANITIZER), with its interface
// for poisoning and querying memory when it does.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUJ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUJ_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef QUJ_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif
