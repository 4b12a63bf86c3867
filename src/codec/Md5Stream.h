#pragma once

#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace velmora {

// MD5 of data that arrives piece by piece; a copy goes on from the same point.
class Md5Stream {
 public:
  Md5Stream();
  Md5Stream(const Md5Stream& other);
  Md5Stream& operator=(const Md5Stream&) = delete;
  ~Md5Stream();

  void Update(std::string_view data);
  // The 16 bytes of the digest of everything so far; the digest can go on after it.
  std::string Bytes() const;

 private:
  struct Release {
    void operator()(evp_md_ctx_st* context) const;
  };
  std::unique_ptr<evp_md_ctx_st, Release> context_;
};

}  // namespace velmora
