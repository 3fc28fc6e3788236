// Which device parameters carry secrets (passwords, tokens, keys) and the
// forms of parameter texts that hide their values, for every dump of
// parameters into a log or onto the console. Pure functions, any thread.
#pragma once

#include <string>

#include "hxr5_dictionary.h"

// Whether a parameter of this name carries a secret: its lower-cased name
// holds "pass", "secret", "token", "auth", "credential" or "private", or is
// one word ending in "key".
bool HXR5IsSecretKey(const std::string& key);

// A copy whose secret values read "*****".
HXR5Dictionary HXR5HideSecrets(const HXR5Dictionary& params);

// A query or specification text ("...?user=x&password=y") with the value of
// every secret parameter replaced by as many '*', so that positions in the
// text stay where they were.
std::string HXR5HideSecretsInQuery(const std::string& text);
