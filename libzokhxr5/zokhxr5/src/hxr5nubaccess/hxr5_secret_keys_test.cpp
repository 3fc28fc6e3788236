/*
 * Checks which key names count as secret and how their values are masked in dictionaries and in
 * URL query text.
 */
#include "hxr5_secret_keys.h"

#include <gtest/gtest.h>

TEST(HXR5SecretKeys, WhichKeysCarrySecrets) {
    // Case does not matter, and a longer name such as "clientsecret" matches too. The word "key"
    // alone is not enough: "EC key size" and "key usage" below must stay visible.
    for (const char* key : {"password", "Passwd", "apikey", "API_KEY", "sshkey", "token", "clientsecret", "auth",
                            "credentials", "private_key"})
        EXPECT_TRUE(HXR5IsSecretKey(key)) << key;
    for (const char* key :
         {"host", "port", "scheme", "PluginPath", "verbose", "query", "vdevname", "EC key size", "key usage"})
        EXPECT_FALSE(HXR5IsSecretKey(key)) << key;
}

TEST(HXR5SecretKeys, HiddenInDictionariesAndQueries) {
    HXR5Dictionary params;
    params.insert("host", "h");
    params.insert("password", "hunter2");
    params.insert("query", "?user=me&password=hunter2&flag");
    HXR5Dictionary hidden = HXR5HideSecrets(params);
    EXPECT_EQ(hidden.valueForKey("host"), "h");
    // Five stars stand for the seven letters of "hunter2" here, while in the query below the mask
    // is as long as the value.
    EXPECT_EQ(hidden.valueForKey("password"), "*****");
    EXPECT_EQ(hidden.valueForKey("query"), "?user=me&password=*******&flag");

    // Only a non-empty value after a secret key is masked, so "apikey=" and a bare "token" come
    // back unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"nub://host/p?token=abc&x=1", "nub://host/p?token=***&x=1"},
        {"a=1&Secret=xy", "a=1&Secret=**"},
        {"?apikey=&token", "?apikey=&token"},
        {"nub://host", "nub://host"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(HXR5HideSecretsInQuery(text), expected) << text;
}
