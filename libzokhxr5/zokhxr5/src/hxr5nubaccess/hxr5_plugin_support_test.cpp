/*
 * Checks the shortened version text, the packed version number and system error texts.
 */
#include "hxr5_plugin_support.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(HXR5PluginSupport, ClientSDKVersionKeepsThreeNumbers) {
    EXPECT_EQ(clientSDKVersionString(), "v18.0.0");
    // The major version is in the top byte.
    EXPECT_EQ(kHXR5ClientSDKVersion >> 24, 18u);
    EXPECT_EQ(kHXR5ClientSDKVersion & 0xFFFF, 1053u);
}

TEST(HXR5PluginSupport, SystemErrorText) {
    EXPECT_EQ(systemErrorText(ENOENT), "No such file or directory");
    EXPECT_FALSE(systemErrorText(0xFFFFFF).empty());
}
