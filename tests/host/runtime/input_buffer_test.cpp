#include "host/runtime/input_buffer.h"

#include <gtest/gtest.h>

TEST(InputBuffer, TokensOfTheGrammar) {
  using V = std::vector<std::string>;
  EXPECT_EQ(host::InputBuffer::tokenize("rigid_cable_offset_point :offset_pnt 1,2,3 complete"),
            (V{"rigid_cable_offset_point", ":offset_pnt", "1,2,3", "complete"}));
  EXPECT_EQ(host::InputBuffer::tokenize(":name \"a b \\\"c\\\"\"  :x -1.5e2"),
            (V{":name", "\"a b \\\"c\\\"\"", ":x", "-1.5e2"}));
  EXPECT_EQ(host::InputBuffer::tokenize(":comp_edit '(:action :edit :row (1 2)) next"),
            (V{":comp_edit", "'(:action :edit :row (1 2))", "next"}));
  EXPECT_EQ(host::InputBuffer::tokenize("   "), V{});
}

TEST(InputBuffer, QueueOrder) {
  host::InputBuffer b;
  b.put("a b");
  b.put_front("x");
  b.put("c");
  EXPECT_EQ(*b.take(), "x");
  EXPECT_EQ(*b.peek(), "a");
  EXPECT_EQ(b.size(), 3u);
  EXPECT_TRUE(host::same_word(":YES", ":yes"));
}

TEST(InputBuffer, TextPutByActionsIsReadNextInOrderAndCanBeDropped) {
  host::InputBuffer b;
  b.put("typed later");
  b.put_next(":done");  // two puts in one step keep their order, before typed text
  b.put_next(":cable_points :update-shape");
  std::vector<std::string> order;
  while (auto t = b.peek()) {
    order.push_back(*b.take());
    if (order.size() == 1) b.put_next("again");  // a new step: in front again
  }
  EXPECT_EQ(order, (std::vector<std::string>{":done", "again", ":cable_points", ":update-shape", "typed", "later"}));
  b.put("x");
  b.put_next(":y :z");
  EXPECT_EQ(b.drop_action_text(), (std::vector<std::string>{":y", ":z"}));
  EXPECT_EQ(*b.take(), "x");
}
