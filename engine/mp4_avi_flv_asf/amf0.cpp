// SPDX-License-Identifier: MIT
// The AMF0 reader of FLV script tags: every read checked against the tag's
// bytes, containers entered only down to a fixed depth.
#include "amf0.h"

#include <algorithm>

#include "bytes.h"

namespace kvx {

bool Amf0Reader::Stop() {
    stopped_ = true;
    return false;
}

bool Amf0Reader::Need(size_t n) {
    if (stopped_ || n > size_ - pos_) return Stop();
    return true;
}

bool Amf0Reader::ReadText(size_t length, std::string& out) {
    if (!Need(length)) return false;
    out.assign(reinterpret_cast<const char*>(data_ + pos_), std::min(length, kAmf0TextMax));
    pos_ += length;
    return true;
}

bool Amf0Reader::ReadShortString(std::string& out) {
    if (!Need(2)) return false;
    const size_t length = ReadU16BE(data_ + pos_);
    pos_ += 2;
    return ReadText(length, out);
}

// Members (a name and a value each) up to the end marker: an empty name
// followed by the object-end type.  The bytes ending first also ends them.
bool Amf0Reader::ReadMembers(const Amf0Visitor& visit, int depth) {
    while (!at_end()) {
        if (size_ - pos_ >= 3 && ReadU16BE(data_ + pos_) == 0 && data_[pos_ + 2] == kAmf0ObjectEnd) {
            pos_ += 3;
            return true;
        }
        std::string name;
        if (!ReadShortString(name) || !ReadValue(visit, name, depth)) return false;
    }
    return true;
}

bool Amf0Reader::ReadValue(const Amf0Visitor& visit, const std::string& key, int depth) {
    if (!Need(1)) return false;
    Amf0Member m;
    m.key = key;
    m.type = data_[pos_++];
    const bool named = depth > 0 && !key.empty();  // a member, not an array element
    switch (m.type) {
    case kAmf0Number:
    case kAmf0Date:
        if (!Need(m.type == kAmf0Date ? 10 : 8)) return false;
        m.number = ReadFloat64BE(data_ + pos_);
        pos_ += m.type == kAmf0Date ? 10 : 8;
        break;
    case kAmf0Boolean:
        if (!Need(1)) return false;
        m.boolean = data_[pos_++] != 0;
        m.number = m.boolean ? 1 : 0;
        break;
    case kAmf0String:
        if (!ReadShortString(m.text)) return false;
        break;
    case kAmf0LongString:
    case kAmf0XmlDocument:
        if (!Need(4)) return false;
        pos_ += 4;
        if (!ReadText(ReadU32BE(data_ + pos_ - 4), m.text)) return false;
        break;
    case kAmf0Null:
    case kAmf0Undefined:
    case kAmf0Unsupported:
        break;
    case kAmf0Reference:
        if (!Need(2)) return false;
        pos_ += 2;
        break;
    case kAmf0Object:
    case kAmf0EcmaArray:
    case kAmf0TypedObject:
    case kAmf0StrictArray: {
        if (depth >= kAmf0MaxDepth) return Stop();
        if (m.type == kAmf0TypedObject && !ReadShortString(m.text)) return false;
        uint32_t count = 0;
        if (m.type == kAmf0EcmaArray || m.type == kAmf0StrictArray) {
            if (!Need(4)) return false;
            count = ReadU32BE(data_ + pos_);
            pos_ += 4;
        }
        m.number = count;
        if (named) visit(m);
        if (m.type != kAmf0StrictArray) return ReadMembers(visit, depth + 1);
        // Each element takes at least its type byte, so the tag's end bounds the loop.
        for (uint32_t i = 0; i < count; ++i)
            if (!ReadValue(visit, {}, depth + 1)) return false;
        return true;
    }
    default:  // a type whose length is unknown: nothing after it can be read
        return Stop();
    }
    if (named) visit(m);
    return true;
}

}  // namespace kvx
