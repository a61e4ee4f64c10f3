/*
 * Makes a P-256 key and a certificate signed with that same key, then leaves both on disk as PEM
 * files. The constructor does all the work in order: take the folder, derive the two paths, build,
 * sign and write. A failure along the way is not thrown but kept in ready(), which a test must
 * check before it uses either path.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/temp_folder.h"

namespace kelbix::testing {

// A self-signed certificate for 127.0.0.1, serving as its own authority, made for the run and
// written with its key into a temporary folder.
class TestCertificate {
public:
    // With no folder, both paths stay empty and ready_ keeps its initial false.
    TestCertificate() : folder_("kelbix-tls") {
        if (folder_.path().empty()) return;
        cert_file_ = folder_.path() + "/cert.pem";
        key_file_ = folder_.path() + "/key.pem";
        ready_ = make();
    }
    // A copy would name the same two files, so none can be made.
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    bool ready() const { return ready_; }
    const std::string& cert_file() const { return cert_file_; }
    const std::string& key_file() const { return key_file_; }

private:
    static bool add_extension(X509* cert, int nid, const char* value) {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        // The certificate is passed as both issuer and subject because it signs itself.
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (extension == nullptr) return false;
        const bool added = X509_add_ext(cert, extension, -1) == 1;
        // X509_add_ext stores its own copy, so the extension is freed whether or not adding it
        // worked.
        X509_EXTENSION_free(extension);
        return added;
    }

    // Writes the certificate when cert is not null, otherwise the key; make() passes exactly one
    // of them.
    static bool write_pem(const std::string& path, X509* cert, EVP_PKEY* key) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (file == nullptr) return false;
        const bool written = cert != nullptr ? PEM_write_X509(file, cert) == 1
                                             : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        // fclose comes first so the file is closed even after a failed write, and its result
        // counts because buffered data may only reach the disk here.
        return std::fclose(file) == 0 && written;
    }

    bool make() {
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
        if (!key || !cert) return false;
        // The field counts from zero, so 2 means X.509 v3, the version that may carry extensions.
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        // Valid from an hour ago, so a clock slightly behind does not see it as not yet valid,
        // until 172800 s (two days) from now.
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 3600);
        X509_set_pubkey(cert.get(), key.get());
        X509_NAME* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Must follow the CN entry: the issuer is a copy of the subject as it stands now.
        X509_set_issuer_name(cert.get(), name);
        // The signature covers the extensions, so both go in before X509_sign. The address is
        // given as an IP alternative name because that is what clients compare when they connect
        // to a bare address.
        if (!add_extension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
            !add_extension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1") ||
            X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
            return false;
        }
        return write_pem(cert_file_, cert.get(), nullptr) && write_pem(key_file_, nullptr, key.get());
    }

    TempFolder folder_;
    std::string cert_file_;
    std::string key_file_;
    bool ready_ = false;
};

}  // namespace kelbix::testing
