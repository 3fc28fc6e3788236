/*
 * Masks secret values so that parameters can be logged. Keys decide what is hidden, and the
 * "query" entry is searched piece by piece because it carries keys of its own.
 */
#include "hxr5_secret_keys.h"

#include "zok_string.h"

namespace {

constexpr const char* kSecretWords[] = {"pass", "secret", "token", "auth", "credential", "private"};

bool IsKeyCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Case does not matter, and a word counts anywhere in the key, so "AuthToken" is secret.
bool HXR5IsSecretKey(const std::string& key) {
    std::string lowered = key;
    ZOKString::Lower(lowered);
    for (const char* word : kSecretWords)
        if (lowered.find(word) != std::string::npos)
            return true;
    // "apikey", "sshkey", but not a label such as "key usage".
    return lowered.size() >= 3 && lowered.compare(lowered.size() - 3, 3, "key") == 0 &&
           lowered.find(' ') == std::string::npos;
}

HXR5Dictionary HXR5HideSecrets(const HXR5Dictionary& params) {
    HXR5Dictionary result;
    for (const auto& [key, value] : params)
        result.insert(key, HXR5IsSecretKey(key) ? std::string("*****")
                           : key == "query"     ? HXR5HideSecretsInQuery(value)
                                                : value);
    return result;
}

std::string HXR5HideSecretsInQuery(const std::string& text) {
    std::string result = text;
    const size_t query = result.find('?');
    // Without a '?' the whole text is taken as the query.
    size_t p = query == std::string::npos ? 0 : query + 1;
    while (p < result.size()) {
        const size_t pieceEnd = std::min(result.find('&', p), result.size());
        const size_t equals = result.find('=', p);
        // An '=' beyond this piece belongs to a later one; a piece without a value has nothing to
        // hide.
        if (equals < pieceEnd) {
            size_t keyStart = equals;
            while (keyStart > p && IsKeyCharacter(result[keyStart - 1]))
                --keyStart;
            // The stars match the value in length, so pieceEnd stays valid: "password=hunter2"
            // becomes "password=*******".
            if (HXR5IsSecretKey(result.substr(keyStart, equals - keyStart)))
                result.replace(equals + 1, pieceEnd - equals - 1, pieceEnd - equals - 1, '*');
        }
        p = pieceEnd + 1;
    }
    return result;
}
