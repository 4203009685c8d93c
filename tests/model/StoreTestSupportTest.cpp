#include "StoreTestSupport.h"

#include <cstddef>
#include <gtest/gtest.h>

namespace halvrick::testing_support {
namespace {

// The cap counts from what the child had mapped at the fork, which under AddressSanitizer is terabytes of
// shadow: a cap of its own size would leave such a child no memory at all.
TEST(InChildWithinTest, AChildMayTakeSomeMemoryButNotAGibibyteMore) {
    const auto take = [](std::size_t bytes) {
        return inChildWithin(10, [bytes] {
            char* volatile block = new char[bytes];
            block[bytes - 1] = 1;
            delete[] block;
            return 0;
        });
    };
    EXPECT_EQ(take(std::size_t{64} << 20), 0);
    EXPECT_NE(take(std::size_t{2} << 30), 0) << "the cap did not hold";
}

} // namespace
} // namespace halvrick::testing_support
