#pragma once
// Table cases carry a name: the test is called after it, and a failure
// prints it instead of the case's bytes.

#include <ostream>
#include <string>

struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

#define PRINTS_AS_ITS_NAME(Case) \
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
