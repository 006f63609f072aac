#pragma once

namespace tarvelin::test {

// ThreadSanitizer ends a child of fork that starts a thread while its parent had several: tests
// that do so on purpose skip themselves under it.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

}  // namespace tarvelin::test
