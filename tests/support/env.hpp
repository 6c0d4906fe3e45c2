// Setting and clearing environment variables in a test, the same on every system.
#pragma once
#include <cstdlib>
#include <string>

namespace pwtest {

inline void set_env(const char* name, const std::string& value) {
#ifdef _WIN32
    ::_putenv_s(name, value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

inline void unset_env(const char* name) {
#ifdef _WIN32
    ::_putenv_s(name, "");  // an empty value removes it there
#else
    ::unsetenv(name);
#endif
}

}  // namespace pwtest
