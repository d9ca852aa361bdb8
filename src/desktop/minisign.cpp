/*
 * Reads minisign key and signature files and checks Ed25519 signatures with libsodium. Both public
 * checks first parse the signature file and compare its key id with the key's, then end in
 * signed_comment, which verifies the global signature before handing out the trusted comment.
 * verify_minisign also checks the content in between, so its caller gets a comment only when both
 * signatures hold.
 */
#include "desktop/minisign.hpp"

#include <sodium.h>

#include <optional>
#include <vector>

namespace vesk::desktop {
namespace {

std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
  // Room for three bytes per four characters, plus 3 for a length that four doesn't divide. A
  // 56-character key line reserves 45 bytes and decodes to 42.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  // With no characters to ignore and no end pointer, libsodium fails on anything that isn't
  // Base64, blanks and trailing text included.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(length);
  return out;
}

// The file's lines without their line ends ("\r\n" or "\n"); blank trailing lines dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // The last line had no line end, so there is nothing left to step over.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

Result<MinisignKey> read_minisign_key(std::string_view file_text) {
  const auto damaged = [] { return fail_message("The update key is damaged."); };
  const auto lines = lines_of(file_text);
  // One line is the key alone; two are the comment and the key.
  if (lines.empty() || lines.size() > 2) return damaged();
  if (lines.size() == 2 && !lines[0].starts_with("untrusted comment:")) return damaged();
  const auto bytes = from_base64(lines.back());
  // "Ed", the key id, the Ed25519 key.
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') return damaged();
  MinisignKey key;
  // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, so these copies
  // fill both arrays exactly.
  std::copy(bytes->begin() + 2, bytes->begin() + 10, key.key_id.begin());
  std::copy(bytes->begin() + 10, bytes->end(), key.public_key.begin());
  return key;
}

namespace {

struct SignatureFile {
  std::vector<std::uint8_t> signature;  // algorithm, key id, Ed25519 signature
  std::vector<std::uint8_t> global;
  // A view into the caller's signature text, which must outlive this struct; signed_comment
  // returns a copy.
  std::string_view comment;
};

Result<SignatureFile> read_signature_file(const MinisignKey& key, std::string_view signature_file) {
  const auto damaged = [] { return fail_message("The update's signature is damaged."); };
  const auto lines = lines_of(signature_file);
  if (lines.size() != 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(kTrusted))
    return damaged();
  auto signature = from_base64(lines[1]);
  auto global = from_base64(lines[3]);
  // 74 is 2 bytes of algorithm, 8 of key id and 64 of signature. The fixed offsets used later rely
  // on this check.
  if (!signature || signature->size() != 74 || !global || global->size() != crypto_sign_BYTES) return damaged();
  const bool prehashed = (*signature)[0] == 'E' && (*signature)[1] == 'D';
  const bool plain = (*signature)[0] == 'E' && (*signature)[1] == 'd';
  if (!prehashed && !plain) return damaged();
  // Compared before any verification, so a different key gets its own message instead of a
  // mismatch.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), signature->begin() + 2))
    return fail_message("The update was signed with another key.");
  return SignatureFile{std::move(*signature), std::move(*global), lines[2].substr(kTrusted.size())};
}

// The global signature covers the file's signature and the trusted comment's text.
Result<std::string> signed_comment(const MinisignKey& key, const SignatureFile& file) {
  // Skips the algorithm and key id: the covered bytes are the 64 of the signature, then the
  // comment without its "trusted comment: " prefix.
  std::vector<std::uint8_t> covered(file.signature.begin() + 10, file.signature.end());
  covered.insert(covered.end(), file.comment.begin(), file.comment.end());
  if (crypto_sign_verify_detached(file.global.data(), covered.data(), covered.size(), key.public_key.data()) != 0)
    return fail_message("The update's signature doesn't match.");
  return std::string(file.comment);
}

}  // namespace

// Proves only who signed the comment; the file's own signature isn't checked against any content
// here.
Result<std::string> minisign_trusted_comment(const MinisignKey& key, std::string_view signature_file) {
  auto file = read_signature_file(key, signature_file);
  if (!file) return fail(file.error());
  return signed_comment(key, *file);
}

Result<std::string> verify_minisign(const MinisignKey& key, std::string_view signature_file, std::string_view content) {
  auto file = read_signature_file(key, signature_file);
  if (!file) return fail(file.error());
  const std::uint8_t* sig = file->signature.data() + 10;
  bool good;
  // read_signature_file lets through only 'D' or 'd' here, so the other branch is the plain form.
  if (file->signature[1] == 'D') {
    // The signature is over the digest, so its length must be the 64 bytes the signer used.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(content.data()),
                       content.size(), nullptr, 0);
    good = crypto_sign_verify_detached(sig, digest.data(), digest.size(), key.public_key.data()) == 0;
  } else {
    good = crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                                       key.public_key.data()) == 0;
  }
  if (!good) return fail_message("The update's signature doesn't match.");
  return signed_comment(key, *file);
}

}  // namespace vesk::desktop
