#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/files/HostFileSystem.h"
#include "platform/host/SystemFacts.h"
#include "platform/registry/Registry.h"

namespace velmora {

// The maker's products installed on a machine as their setups leave them: registry keys and
// values, program folders with version-carrying program files, data folders with large and
// small files, Karomat's databases, master-information file and enciphered settings. Each call
// installs one product. A failed write throws std::runtime_error naming what failed.
class ProductInstaller {
 public:
  struct Machine {
    Registry& registry;
    HostFileSystem& files;
    // The host paths of the machine root and of its drive C:.
    std::string root;
    std::string driveC;
    const SystemFacts& facts;
  };

  // `server`: scheme and authority of the products' own online servers ("http://127.0.0.1").
  ProductInstaller(const Machine& machine, std::string server)
      : machine_(machine), server_(std::move(server)) {}

  // C:\Programme\Sortiva (BIN\SV.EXE, SHARED\ components), data in C:\SVData.
  void Sortiva() const;
  // C:\Programme\TAV\TAV.EXE; settings in the machine's and the user's key.
  void TAV() const;
  // The user's settings; program files below the online browser's folder (bin\Layoria, LD, TX).
  void Layoria() const;
  // C:\Programme\Fluvero\BIN\FVServer.EXE, data in C:\FVData.
  void Fluvero() const;
  // C:\Programme\Karomat (Karomat32, SHARED), data in C:\KRData with the databases in db (the
  // product base changed ten days before `today`, a date serial, with the login `user`, which
  // the tool's settings name too), the
  // enciphered data-source settings naming `kr32` (the server's "/kr32/" when empty) and the
  // master-information file.
  void Karomat(double today, const std::string& user, const std::string& password,
               const std::string& kr32 = "") const;
  // The master-information file of Karomat with its fields; `mti` a date serial as text.
  void KaromatInfoFile(const std::string& mti) const;

  // A program file with a version resource below C:.
  void Program(const std::string& belowC, std::array<uint16_t, 4> version) const;
  // A file of `size` bytes below C:.
  void Data(const std::string& belowC, size_t size) const;
  // A file below C:, its folders created.
  void File(const std::string& belowC, const std::string& contents) const;
  // A key with a text value; an empty name is the default.
  void Text(int32_t root, const std::string& key, const std::string& name,
            const std::string& text) const;

 private:
  Machine machine_;
  std::string server_;
};

}  // namespace velmora
