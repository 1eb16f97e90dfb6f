#pragma once
// Reading the headless drawing record in tests: an expected call written out
// as a table row, and a printer so a mismatch shows the whole call.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace platform {
inline void PrintTo(const Point& p, std::ostream* os) { *os << '(' << p.x << ',' << p.y << ')'; }
}  // namespace platform

namespace platform::headless {

inline void PrintTo(const DrawOp& op, std::ostream* os) {
  *os << op.name << (op.ok ? "" : " (failed)") << " numbers {";
  for (double n : op.numbers) *os << ' ' << n;
  *os << " } points {";
  for (const Point& p : op.points) *os << " (" << p.x << ',' << p.y << ')';
  *os << " } colours {" << std::hex;
  for (uint32_t c : op.colours) *os << " 0x" << c;
  *os << std::dec << " } text \"" << op.text << '"';
}

}  // namespace platform::headless

// One expected call: everything but the handles, which are fake values.
struct ExpectedOp {
  std::string name;
  std::vector<double> numbers;
  std::vector<uint32_t> colours = {};
  std::string text = {};
  std::vector<platform::Point> points = {};
};

inline void expectOps(const std::vector<platform::headless::DrawOp>& ops,
                      const std::vector<ExpectedOp>& expected) {
  ASSERT_EQ(ops.size(), expected.size());
  for (size_t i = 0; i < ops.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "call " << i << ": " << testing::PrintToString(ops[i]));
    EXPECT_EQ(ops[i].name, expected[i].name);
    EXPECT_TRUE(ops[i].ok);
    EXPECT_EQ(ops[i].numbers, expected[i].numbers);
    EXPECT_EQ(ops[i].colours, expected[i].colours);
    EXPECT_EQ(ops[i].text, expected[i].text);
    EXPECT_EQ(ops[i].points, expected[i].points);
  }
}
