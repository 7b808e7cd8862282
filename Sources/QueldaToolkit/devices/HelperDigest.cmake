# Writes the SHA-256 of the charge helper program into a header, so the application
# can check the copy it installs as a root daemon.
file(SHA256 "${INPUT}" digest)
file(WRITE "${OUTPUT}.new" "#pragma once\n#define QUELDA_CHARGE_HELPER_SHA256 \"${digest}\"\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
