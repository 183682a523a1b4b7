/*
 * Builds the list of serial ports the program offers, from one of two sources. LoadPortList uses
 * the settings file in the application folder when one exists. ReadConfigIni reads that file whole
 * and hands it to ReadConfigText, which parses its [Connection] section. Without the file,
 * EnumSerialPorts scans the sysfs tty class for USB serial adapters. It sorts them in natural
 * order and keeps only those no other program holds. Both paths set js.TotalDevices, and parse or
 * open failures go into PortList.Problems rather than being thrown.
 */
#include "files/Settings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "protocol/IntegerText.h"
#include "messages/Format.h"
#include "messages/Messages.h"

namespace fs = std::filesystem;

namespace {

// Only ASCII a-z change, so key matching ignores case while any other byte, UTF-8 included, passes
// through unchanged.
std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// substr clamps to the text's length, so a prefix longer than the text compares a shorter string
// and gives false.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The slot index a "DEVn" line names, or -1 when it names none of the eight.
int DevLineSlot(std::string_view upper) {
  // A bare "DEV" has no slot digit.
  if (upper.size() < 4) return -1;
  // The fourth character is taken as a digit without a check, so "DEV3=..." gives 3, slot 2. A
  // non-digit there gives some other number, and only ValidSlot decides whether that slot counts.
  int number = upper[3] - '0';
  // At most two digits are read: "DEV12" gives slot 11, and "DEV123" is read as 12.
  if (upper.size() >= 5 && IsDigit(upper[4])) number = 10 * number + (upper[4] - '0');
  int slot = number - 1;
  return ValidSlot(slot) ? slot : -1;
}

// The port a "DEVn" line names: a device path after '=' stands as written,
// any other name runs from the line's first letter C to its end.
std::string DevLinePort(std::string_view line, std::string_view upper) {
  // The value is taken from the original line so a device path keeps its case. The other branch
  // returns text from the uppercased line, so "Dev2=com4" yields "COM4". A line with no 'C' at all
  // yields an empty name.
  std::string value = IniValue(line);
  if (StartsWith(value, "/")) return value;
  size_t c = upper.find('C');
  return c == std::string_view::npos ? std::string() : std::string(upper.substr(c));
}

std::string LinkName(const fs::path& link) {
  std::error_code ec;
  // The error_code overload turns a missing entry or a non-link into an empty name instead of an
  // exception.
  fs::path target = fs::read_symlink(link, ec);
  return ec ? std::string() : target.filename().string();
}

// USB serial adapters: every usb-serial driver, and the modem class driver.
bool IsUsbSerialDevice(const fs::path& device) {
  static const std::set<std::string> kDrivers = {"ftdi_sio", "cp210x", "ch341", "ch341-uart",
                                                 "cdc_acm"};
  // Either the driver link or the subsystem link is enough to count the device.
  return kDrivers.count(LinkName(device / "driver")) != 0 ||
         LinkName(device / "subsystem") == "usb-serial";
}

}  // namespace

bool CanOpenExclusively(const std::string& devicePath) {
  // O_NONBLOCK keeps open from waiting on modem lines, and O_NOCTTY keeps the port from becoming
  // the controlling terminal. A failed open counts as not free.
  int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;  // absent, or held exclusively by another program
  // LOCK_NB returns at once instead of waiting. The lock is advisory, so only holders that also
  // use flock are seen, and close releases it again.
  bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// Everything after the first '=', untrimmed; a line without '=' gives an empty value.
std::string IniValue(std::string_view line) {
  size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1));
}

PortList ReadConfigText(JobState& js, std::string_view text) {
  PortList list;
  bool inSection = false;
  std::istringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    // Drops the CR of CRLF files, so "[Connection]" still matches exactly.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!inSection) {
      // The header must match exactly, case and spaces included. Once found, nothing ends the
      // section, so DEV lines under a later header are still read.
      inSection = line == "[Connection]";
      continue;
    }
    std::string upper = UpperAscii(line);
    if (StartsWith(upper, "TOTDEV")) {
      std::string value = IniValue(upper);
      if (auto n = ParseIntegerText(value)) {
        // The cast keeps only the low 8 bits: a value of 300 becomes 44.
        js.TotalDevices = static_cast<uint8_t>(*n);
      } else {
        list.Problems.push_back(msg::Fmt("'%s' is not a valid integer value", value.c_str()));
      }
    } else if (StartsWith(upper, "DEV")) {
      std::string port = DevLinePort(line, upper);
      // Every DEV line becomes an entry in file order, even one with no valid slot or an empty
      // name. Only slotted lines fill SlotNames, and a later line for the same slot replaces the
      // earlier one.
      list.Entries.push_back(port);
      int slot = DevLineSlot(upper);
      if (slot >= 0) list.SlotNames[slot] = port;
    }
  }
  return list;
}

PortList ReadConfigIni(JobState& js, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    // strerror is given this saved value, because the calls that follow may change errno.
    const int error = errno;  // before anything else can change it
    PortList list;
    list.Problems.push_back(msg::FmtV(msg::Tr("Cannot open file \"%s\". %s"), path.c_str(), std::strerror(error)));
    return list;
  }
  std::ostringstream text;
  // The file is read whole in binary mode; ReadConfigText strips the CRs this keeps.
  text << file.rdbuf();
  return ReadConfigText(js, text.str());
}

// Strict order that compares digit runs by value, so "ttyUSB2" sorts before "ttyUSB10" where plain
// string order would not. Runs that differ only in leading zeros, such as "07" and "7", count as
// equal and the scan goes on past them.
bool NaturalLess(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      // Compare the runs by value: strip leading zeros, then length, then digits.
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // With leading zeros stripped, the longer run is the larger number: "100" beats "99" without
      // comparing digits.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
      if (c != 0) return c < 0;
      i = ei;
      j = ej;
    } else {
      // Compares as unsigned, so bytes of 0x80 and above sort after ASCII.
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  // When one side runs out, the one with less left is smaller: "ttyUSB" < "ttyUSB0". Equal strings
  // give false both ways, as std::sort requires.
  return a.size() - i < b.size() - j;
}

PortList EnumSerialPorts(JobState& js, const SerialPortSource& source) {
  PortList list;
  std::vector<std::string> names;
  std::error_code ec;
  // With the error_code form, a missing sysfs folder yields no ports instead of throwing.
  for (const auto& entry : fs::directory_iterator(fs::path(source.SysRoot) / "class" / "tty", ec)) {
    if (IsUsbSerialDevice(entry.path() / "device")) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  // An empty CanOpen in the source falls back to the exclusive-open probe.
  const auto& canOpen = source.CanOpen ? source.CanOpen : CanOpenExclusively;
  for (const auto& name : names) {
    std::string device = source.DevRoot + "/" + name;
    // Ports another program holds are left out of the list.
    if (canOpen(device)) list.Entries.push_back(device);
  }
  js.TotalDevices = static_cast<uint8_t>(list.Entries.size());
  // The last port in natural order is shown: with ttyUSB0 and ttyUSB1 present, the DevRoot path of
  // ttyUSB1.
  list.ShownText = list.Entries.empty() ? std::string(kNoPortsText) : list.Entries.back();
  return list;
}

PortList LoadPortList(JobState& js, const SerialPortSource& source) {
  std::string path = js.AppDir + "/" + kSettingsFileName;
  // A folder of that name is no settings file.
  std::error_code ec;
  // A stat error reads as "no file", so the ports are enumerated instead.
  if (fs::exists(path, ec) && !fs::is_directory(path, ec)) return ReadConfigIni(js, path);
  return EnumSerialPorts(js, source);
}
