#pragma once
// A throw-away TLS identity for loopback servers: a fresh P-256 key and a self-signed certificate for
// 127.0.0.1 and localhost (or the subject names given), valid for a day. The certificate is its own
// authority, so a client that is given its PEM file as the trusted authorities accepts the server and a
// client that is not refuses it.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace testing_support {

class TestCertificate {
public:
    explicit TestCertificate(const char* altNames = "IP:127.0.0.1,DNS:localhost") {
        key.reset(EVP_EC_gen("P-256"));
        cert.reset(X509_new());
        if (!key || !cert) {
            throw std::runtime_error("cannot make a test key");
        }
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 60 * 60);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert.get(), name);
        addExtension(NID_basic_constraints, "critical,CA:TRUE");
        addExtension(NID_key_usage, "critical,digitalSignature,keyCertSign");
        addExtension(NID_subject_alt_name, altNames);
        addExtension(NID_subject_key_identifier, "hash");
        if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
            throw std::runtime_error("cannot sign the test certificate");
        }
    }

    [[nodiscard]] X509* certificate() const { return cert.get(); }
    [[nodiscard]] EVP_PKEY* privateKey() const { return key.get(); }

    // Writes the certificate as PEM to path (the trusted-authorities file of a client).
    void writeAuthorityFile(const std::filesystem::path& path) const {
        std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w"), &std::fclose);
        if (!file || PEM_write_X509(file.get(), cert.get()) == 0) {
            throw std::runtime_error("cannot write " + path.string());
        }
    }

private:
    void addExtension(int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (extension == nullptr) {
            throw std::runtime_error("cannot make a certificate extension");
        }
        X509_add_ext(cert.get(), extension, -1);
        X509_EXTENSION_free(extension);
    }

    struct KeyFree {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    struct CertFree {
        void operator()(X509* c) const { X509_free(c); }
    };
    inline static long serial = 1;
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    std::unique_ptr<X509, CertFree> cert;
};

}  // namespace testing_support
