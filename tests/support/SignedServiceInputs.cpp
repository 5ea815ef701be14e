#include "tests/support/SignedServiceInputs.hpp"

namespace lanternmoss::test {

std::string copyBundleEnvelope(std::string_view versionJson, std::string_view payloadText,
                               std::string_view signatureText) {
  return R"({"version":)" + std::string(versionJson) + R"(,"payload":")" + std::string(payloadText) +
         R"(","signature":")" + std::string(signatureText) + R"("})";
}

std::string signedCopyBundle(const Ed25519SigningKey& key, std::string_view payload) {
  return copyBundleEnvelope("1", base64UrlText(payload), base64UrlText(key.sign(payload)));
}

std::string signedInstallAttributionLink(const Ed25519SigningKey& key, std::string_view payload) {
  return "lanternmoss://install-attribution?payload=" + base64UrlText(payload) +
         "&signature=" + base64UrlText(key.sign(payload));
}

}  // namespace lanternmoss::test
