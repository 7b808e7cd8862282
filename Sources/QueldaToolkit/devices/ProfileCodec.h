#pragma once

#include "KeyboardProfile.h"
#include "MouseProfile.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

using MouseProfiles = QMap<QString, MouseProfile>;
using KeyboardProfiles = QMap<QString, KeyboardProfile>;

// The stored form of the two profile maps: one compact JSON object (UTF-8) per map,
// member names the device ids, member values the profiles with every field.
//
// Decoding is strict: a profile that lacks a member, holds one of the wrong type, an
// action that is not a raw value, or a number that is not finite makes the whole map
// undecodable. Members not listed are ignored; whole numbers are accepted for the
// two reals. Stored data is outside data, so it is bounded too: more than a
// megabyte does not decode.
namespace ProfileCodec {

constexpr qsizetype maxBytes = 1024 * 1024;

// Nothing when a profile holds a number JSON cannot write.
std::optional<QByteArray> encode(const MouseProfiles& profiles);
std::optional<QByteArray> encode(const KeyboardProfiles& profiles);

std::optional<MouseProfiles> decodeMouseProfiles(const QByteArray& json);
std::optional<KeyboardProfiles> decodeKeyboardProfiles(const QByteArray& json);

} // namespace ProfileCodec
