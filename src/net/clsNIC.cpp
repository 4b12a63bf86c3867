/*
 * Wraps one row of the host's adapter table and formats its fields as report text: type and status
 * numbers become names, the MAC address becomes hex pairs, and the description is cut at the first
 * NUL and then at the first carriage return.
 */
#include "net/clsNIC.h"

#include <map>

#include "base/Guard.h"
#include "base/HexDigit.h"

namespace velmora {
namespace {

std::string NameOf(const std::map<uint32_t, std::string>& names, uint32_t number) {
  const auto found = names.find(number);
  // A number missing from the table yields "", so an unknown status reads as an empty text.
  return found == names.end() ? "" : found->second;
}

}  // namespace

void clsNIC::INIT(const AdapterRow& row) {
  row_ = row;
}

std::string clsNIC::Description() {
  Guard guard("qdxNIC", "Description", this);
  std::string text;
  guard.Do([&] {
    // find returns npos when there is no NUL, and substr then keeps the whole text.
    text = row_.description.substr(0, row_.description.find('\0'));
    text = text.substr(0, text.find('\r'));
  });
  return text;
}

std::string clsNIC::IPInterfaceType() {
  static const std::map<uint32_t, std::string> names = {
      {1, "Other"},           {6, "Ethernet"},  {9, "TokenRing"}, {15, "FDDI"},
      {23, "Point-to-Point"}, {24, "Loopback"}, {28, "Slip"}};
  return std::to_string(row_.type) + " " + NameOf(names, row_.type);
}

std::string clsNIC::MACAddress() {
  std::string text;
  for (const char byte : row_.physicalAddress) {
    // Going through uint8_t keeps bytes of 0x80 and above from shifting as negative values into
    // the digit table.
    const auto value = static_cast<uint8_t>(byte);
    text += kUpperHexDigits[value >> 4];
    text += kUpperHexDigits[value & 0x0F];
    // Every byte, the last included, is followed by a blank.
    text += ' ';
  }
  return text;
}

std::string clsNIC::StatusAdmin() {
  static const std::map<uint32_t, std::string> names = {
      {1, "Enabled"}, {2, "Disabled"}, {3, "Testing"}};
  return NameOf(names, row_.adminStatus);
}

std::string clsNIC::StatusOperation() {
  static const std::map<uint32_t, std::string> names = {{0, "Non-operational"}, {1, "Unreachable"},
                                                        {2, "Disconnected"},    {3, "Connecting"},
                                                        {4, "Connected"},       {5, "Operational"}};
  return NameOf(names, row_.operStatus);
}

}  // namespace velmora
