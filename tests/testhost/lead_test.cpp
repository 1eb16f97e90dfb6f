// HR_LEAD_INSTANCE: the first instance of a library with an audio object,
// or the one a test names; a lead that goes leaves the next one in place.
#include "fake_module.h"

namespace testhost_tests {
namespace {

using Lead = FakeModules;

std::vector<float> leads(Host& host, std::vector<Instance*> instances) {
  host.run(64);
  std::vector<float> found;
  for (Instance* i : instances) found.push_back(i->audioBuffer(kLead)->at(0));
  return found;
}

TEST_F(Lead, TheFirstInstanceLeadsUnlessOneIsNamed) {
  Instance& a = openFake("a");
  Instance& b = openFake("b");
  EXPECT_EQ(leads(host, {&a, &b}), (std::vector<float>{1, 0}));

  host.setLead(fake, "c");  // named before it exists
  Instance& c = openFake("c");
  Instance& d = openFake("d");
  EXPECT_EQ(host.lead(fake), &c);
  EXPECT_EQ(leads(host, {&c, &d}), (std::vector<float>{1, 0}));
}

TEST_F(Lead, WhenTheLeadClosesTheFirstRemainingOneLeads) {
  Instance& a = openFake("a");
  openFake("b");
  host.close(a, CloseOrder::GuiFirst);
  Instance& c = openFake("c");
  EXPECT_EQ(host.lead(fake)->name(), "b");
  EXPECT_EQ(leads(host, {&c}), (std::vector<float>{0}));
}

TEST_F(Lead, EachLibraryHasItsOwnLead) {
  Library redirect{TEXT_REDIRECT_LIBRARY};
  Host h;
  h.addOpen(redirect, "r");
  Instance& f = h.addOpen(fake, "f");
  EXPECT_EQ(h.lead(fake), &f);
  EXPECT_EQ(h.lead(redirect)->name(), "r");
  // A name of another library's instance does not make it this one's lead.
  h.setLead(fake, "r");
  EXPECT_EQ(h.lead(fake), &f);
}

}  // namespace
}  // namespace testhost_tests
