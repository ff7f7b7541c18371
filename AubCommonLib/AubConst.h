#pragma once
// Constants of the control-message protocol.

namespace aub {

// Protocol version every message the library sends carries.
const int VERSION_MAJOR = 2;
const unsigned short VERSION_MINOR = 0;
const unsigned short VERSION_PATCH = 0;

// Every message starts with this many header bytes.
const int MESSAGE_HEADER_SIZE = 36;

}  // namespace aub
