#pragma once
#include <string>

namespace quillon::test {

// A fresh directory under the system's temporary directory, removed with everything in it when the
// object goes away.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string File(const std::string& name) const;
    // Writes a file below the directory (creating its folders) and returns its path.
    std::string Write(const std::string& name, const std::string& contents) const;
    std::string Read(const std::string& name) const;

  private:
    std::string path_;
};

}  // namespace quillon::test
