// The single-instance rule within one process: the second claim fails and wakes the first.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace pelikon {
namespace {

TEST(SingleInstance, SecondClaimFailsAndAsksTheFirstToComeForward) {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.claim());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    SingleInstance second(dir.path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(activations.wait(5000));
    EXPECT_EQ(activations.count(), 1);
}

TEST(SingleInstance, AReleasedClaimCanBeTakenAgain) {
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path());
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(dir.path());
    EXPECT_TRUE(next.claim());
}

}  // namespace
}  // namespace pelikon
