// Ownership: an owner frees what it owns in reverse order of creation, and a component
// freed first leaves its owner's list, so nothing is freed twice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/controls.h"

using namespace toolkit;

namespace {

// Checks who frees a component and in what order, and how a form lists its controls. A TTracked
// appends its tag to this shared list as it is destroyed, so a test clears the list, lets a scope
// end and compares the whole sequence. The form tests look at the form's own lists instead.
std::vector<std::string> freed;

class TTracked : public TComponent {
 public:
  TTracked(TComponent* owner, std::string tag) : TComponent(owner), tag_(std::move(tag)) {}
  ~TTracked() override { freed.push_back(tag_); }
  const TClassInfo& ClassInfo() const override { return TComponent::StaticClass(); }

 private:
  std::string tag_;
};

TEST(Ownership, OwnerFreesChildrenInReverseOrderOfCreation) {
  freed.clear();
  {
    TTracked root(nullptr, "root");
    new TTracked(&root, "a");
    auto* b = new TTracked(&root, "b");
    new TTracked(b, "b.1");
    new TTracked(&root, "c");
    EXPECT_EQ(root.ComponentCount(), 3u);
  }
  // A destructor's body runs before that of its base class, which frees the children, so an
  // owner's tag comes before those of what it owns: b before b.1.
  EXPECT_EQ(freed, (std::vector<std::string>{"root", "c", "b", "b.1", "a"}));
}

TEST(Ownership, ChildFreedFirstLeavesItsOwner) {
  freed.clear();
  {
    TTracked root(nullptr, "root");
    auto* a = new TTracked(&root, "a");
    new TTracked(&root, "b");
    delete a;
    EXPECT_EQ(root.ComponentCount(), 1u);
    EXPECT_EQ(root.FindComponent("A"), nullptr);
  }
  EXPECT_EQ(freed, (std::vector<std::string>{"a", "root", "b"}));
}

TEST(Ownership, ControlFreedFirstLeavesItsParentForm) {
  TForm form(nullptr);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  auto* other = new TButton(&form);
  other->SetParent(&form);
  delete button;
  ASSERT_EQ(form.Controls().size(), 1u);
  EXPECT_EQ(form.Controls()[0], other);
}

TEST(TabOrder, SequenceFollowsTabOrderThenCreation) {
  TForm form(nullptr);
  const int orders[] = {2, -1, 0, 2, 1};
  std::vector<TControl*> made;
  for (int order : orders) {
    auto* b = new TButton(&form);
    b->SetParent(&form);
    b->SetTabOrder(order);
    made.push_back(b);
  }
  // Orders 0, 1, 2, 2 give made[2], made[4], made[0], made[3], the tie going to the earlier
  // creation; -1 comes last.
  EXPECT_EQ(form.TabSequence(), (std::vector<TControl*>{made[2], made[4], made[0], made[3], made[1]}));
}

}  // namespace
