// HXR5PluginLoader's readers of a certificate's information text and of the
// distinguished names in it.
#include "hxr5_plugin_loader.h"
#include "hxr5_plugin_support.h"
#include "zok_debug.h"
#include "zok_string.h"

namespace {

// The carriage return counts as a blank because the text is split at "\n" alone, so a line ending
// in CRLF still carries it.
const std::string kBlanks = " \t\r\n";

std::string Stripped(std::string text) { return ZOKString::Strip(text, kBlanks); }

}  // namespace

// Returns false for empty text and for a line of more than two columns; entries read before that
// line stay in the dictionary.
bool HXR5PluginLoader::ExtractCertInfo(HXR5Dictionary& out, const std::string& text) {
    out.clear();
    if (text.empty())
        return false;
    const std::string self = "HXR5PluginLoader::ExtractCertInfo: cert info line ";
    std::string group;
    const std::vector<std::string> lines = ZOKString::Split(text, "\n");
    for (size_t i = 0; i < lines.size(); ++i) {
        // Taken before stripping, which removes the leading blank that marks a sub-field.
        const bool continuation = ZOKString::FirstCharIs(lines[i], ' ');
        const std::string line = Stripped(lines[i]);
        if (line.empty())
            continue;
        const std::string number = std::to_string(i + 1);
        const std::vector<std::string> pieces = ZOKString::Split(line, " : ");
        if (pieces.size() == 1) {
            std::string name = line;
            // A line without " : " names a group: "subject alt name  :" gives "subject alt name"
            // once its colon and outer blanks are gone.
            group = Stripped(ZOKString::Replace(name, ":", ""));
            continue;
        }
        if (pieces.size() > 2) {
            HXR5_PLUGIN_REPORT(
                ZOK_DebugSeverity_Error,
                self + number + " '" + line + "' has " + std::to_string(pieces.size()) + " column(s) -- expected 2",
                false);
            return false;
        }
        std::string key = pieces[0];
        std::string value = pieces[1];
        if (key.empty()) {
            HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Error,
                               self + number + " '" + line + "' empty key for value '" + value + "'", false);
            continue;
        }
        key = Stripped(key);
        // An indented line takes the group's name in front, so "dNSName" becomes "subject alt
        // name: dNSName"; a line at the margin ends the group.
        if (continuation && !group.empty())
            key = group + ": " + key;
        else
            group.clear();
        if (out.hasKey(key))
            value = out.valueForKey(key) + ", " + value;
        out.insert(key, Stripped(value));
    }
    return true;
}

// The label only words the report. A name that isn't empty gives true even when some of its pieces
// were skipped.
bool HXR5PluginLoader::ExtractIssuerInfo(HXR5Dictionary& out, const std::string& name, const std::string& label) {
    out.clear();
    if (name.empty())
        return false;
    // Unescaping comes first, so "O=Acme\, Inc." is split into "O=Acme" and "Inc.", which the
    // branch for pieces without '=' joins again.
    std::string unescaped = name;
    ZOKString::Replace(unescaped, "\\,", ",");
    std::string attribute;
    for (const std::string& piece : ZOKString::Split(unescaped, ", ")) {
        if (piece.find('=') == std::string::npos) {
            // The rest of the previous value, split at a comma it held.
            if (!attribute.empty())
                out.insert(attribute, out.valueForKey(attribute) + ", " + piece);
            continue;
        }
        const std::vector<std::string> parts = ZOKString::Split(piece, "=");
        if (parts.size() != 2) {
            HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Error,
                               "HXR5PluginLoader::ExtractIssuerInfo: '" + label + "' assignment '" + piece + "' has " +
                                   std::to_string(parts.size()) + " component(s) -- expected 2",
                               false);
            continue;
        }
        // Kept beyond this round because the next piece may continue this attribute's value.
        attribute = Stripped(parts[0]);
        out.insert(attribute, parts[1]);
    }
    return true;
}
