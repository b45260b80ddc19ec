// placeholder
#include "dialog/TypedText.h"
#include <gtest/gtest.h>
TEST(TypedText, Placeholder) { EXPECT_EQ(ParseLeadingInteger("12", 2), 12); }
