/*
 * Translates between FieldType and the names used in XML, with both directions searching one table
 * so that they cannot disagree.
 */
#include "vexal/plugins/forms/field_type.h"

#include <array>
#include <utility>

namespace vexal {

namespace {
// A new enumerator needs a row here and a larger array size; without the row toWireName() returns
// a null string for it and the reader does not recognise its name.
constexpr std::array<std::pair<FieldType, std::u16string_view>, 10> kWireNames{{
    {FieldType::boolean, u"boolean"},
    {FieldType::fixed, u"fixed"},
    {FieldType::hidden, u"hidden"},
    {FieldType::jidMulti, u"jid-multi"},
    {FieldType::jidSingle, u"jid-single"},
    {FieldType::listMulti, u"list-multi"},
    {FieldType::listSingle, u"list-single"},
    {FieldType::textMulti, u"text-multi"},
    {FieldType::textPrivate, u"text-private"},
    {FieldType::textSingle, u"text-single"},
}};
} // namespace

QString toWireName(FieldType type) {
    for (const auto &[value, wireName] : kWireNames) {
        if (value == type)
            return QString::fromUtf16(wireName.data(), qsizetype(wireName.size()));
    }
    return {};
}

// The comparison is exact and case-sensitive: "text-single" is found, "Text-Single" gives none.
std::optional<FieldType> fieldTypeFromWireName(QStringView wireName) {
    for (const auto &[value, name] : kWireNames) {
        if (wireName == QStringView(name.data(), qsizetype(name.size())))
            return value;
    }
    return std::nullopt;
}

} // namespace vexal
