#include <openssl/evp.h>

#include <array>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include "host/digest.hpp"

namespace host {

struct Md5::Context {
  struct Free {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> evp{EVP_MD_CTX_new()};

  void begin() {
    if (!evp || EVP_DigestInit_ex(evp.get(), EVP_md5(), nullptr) != 1) {
      throw std::runtime_error("the MD5 digest cannot be started");
    }
  }
};

Md5::Md5() : context_(std::make_unique<Context>()) { context_->begin(); }
Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::update(std::string_view bytes) {
  if (bytes.empty()) return;
  if (EVP_DigestUpdate(context_->evp.get(), bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("the MD5 digest cannot take more bytes");
  }
}

std::string Md5::hex() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_->evp.get(), digest.data(), &length) != 1) {
    throw std::runtime_error("the MD5 digest cannot be finished");
  }
  context_->begin();
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    text += kDigits[digest[i] >> 4];
    text += kDigits[digest[i] & 0xf];
  }
  return text;
}

std::string md5_hex(std::string_view bytes) {
  Md5 md5;
  md5.update(bytes);
  return md5.hex();
}

std::optional<std::string> md5_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Md5 md5;
  std::array<char, 64 * 1024> block{};
  while (in) {
    in.read(block.data(), block.size());
    md5.update(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())));
  }
  if (in.bad() || !in.eof()) return std::nullopt;
  return md5.hex();
}

bool md5_matches(const std::filesystem::path& path, std::string_view expected) {
  if (expected.empty()) return false;
  const auto digest = md5_file(path);
  if (!digest || digest->size() != expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(expected[i])) != (*digest)[i]) return false;
  }
  return true;
}

}  // namespace host
