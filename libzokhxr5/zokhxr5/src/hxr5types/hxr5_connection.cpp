/*
 * Streams a connection as its input, an arrow and its output, and streams sets of inputs or
 * widgets as separated lists in the set's own iteration order.
 */
#include "hxr5_connection.h"

std::ostream& operator<<(std::ostream& out, const HXR5Connection& connection) {
    return out << HXR5InputCrosspointIDToString(connection.input, false)
               << " <== " << HXR5OutputCrosspointIDToString(connection.output, false);
}

std::ostream& operator<<(std::ostream& out, const HXR5InputCrosspointSet& inputs) {
    const char* separator = "";
    for (HXR5InputCrosspointID input : inputs) {
        out << separator << HXR5InputCrosspointIDToString(input, false);
        // Set only after an item is written, so no separator trails the list.
        separator = ", ";
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const HXR5WidgetSet& widgets) {
    const char* separator = "";
    for (HXR5WidgetID widget : widgets) {
        out << separator << HXR5WidgetIDToString(widget, true);
        separator = ",";
    }
    return out;
}
