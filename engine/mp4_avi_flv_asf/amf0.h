// SPDX-License-Identifier: MIT
// AMF0 values as FLV script tags carry them: a reader bounded by the tag's
// bytes and by a nesting depth, that hands every named member to a visitor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kvx {

enum Amf0Type : uint8_t {
    kAmf0Number = 0,
    kAmf0Boolean = 1,
    kAmf0String = 2,
    kAmf0Object = 3,
    kAmf0Null = 5,
    kAmf0Undefined = 6,
    kAmf0Reference = 7,
    kAmf0EcmaArray = 8,
    kAmf0ObjectEnd = 9,
    kAmf0StrictArray = 10,
    kAmf0Date = 11,
    kAmf0LongString = 12,
    kAmf0Unsupported = 13,
    kAmf0XmlDocument = 15,
    kAmf0TypedObject = 16,
};

// Objects, ECMA arrays and strict arrays nest at most this deep.
constexpr int kAmf0MaxDepth = 16;
// Names and string values keep at most this many characters.
constexpr size_t kAmf0TextMax = 255;

// A named member: its key, its type and, by type, the number (also a date's
// milliseconds), the boolean or the text.  Objects and arrays are visited
// with their type before their own members.
struct Amf0Member {
    std::string key;
    uint8_t type = 0;
    double number = 0;
    bool boolean = false;
    std::string text;
};

using Amf0Visitor = std::function<void(const Amf0Member&)>;

class Amf0Reader {
public:
    Amf0Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // A string value without its type byte (16-bit length, then the text).
    bool ReadShortString(std::string& out);
    // One value: its type byte, then its body.  Members of objects and arrays
    // go to `visit`; `key` names the value itself when it is a member.
    // False when the bytes end inside the value, a type cannot be read, or
    // the nesting passes its bound: the reader then stops for good.
    bool ReadValue(const Amf0Visitor& visit, const std::string& key = {}, int depth = 0);

    size_t position() const { return pos_; }
    bool stopped() const { return stopped_; }
    bool at_end() const { return pos_ >= size_; }

private:
    bool Need(size_t n);
    bool ReadText(size_t length, std::string& out);
    bool ReadMembers(const Amf0Visitor& visit, int depth);  // until the end marker
    bool Stop();

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool stopped_ = false;
};

}  // namespace kvx
