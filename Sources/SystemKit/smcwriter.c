/*
 * Moves a key's bytes in two calls to the controller. The first asks for the key's size, and the
 * second reuses the same request, key already packed, to write or read that many bytes. A length
 * other than the reported size ends the transfer after the first call.
 */
#include "smcwriter.h"

#include "smc.h"

#include <string.h>

static int key_info(const char* key, sk_smc_record* request, sk_smc_record* reply)
{
    /* Opening is part of every request, so callers need no set-up of their own. */
    if (!key || strlen(key) != 4 || sk_smc_open() != 0)
        return -1;
    memset(request, 0, sizeof *request);
    request->key = sk_smc_pack(key);
    request->command = SK_SMC_CMD_READ_KEYINFO;
    memset(reply, 0, sizeof *reply);
    return sk_smc_call(request, reply);
}

int sk_smc_has_key(const char* key)
{
    sk_smc_record request, reply;
    return key_info(key, &request, &reply) == 0 && reply.data_size != 0;
}

int sk_smc_write(const char* key, const void* bytes, size_t length)
{
    if (length > sizeof ((sk_smc_record*)0)->bytes || (length > 0 && !bytes))
        return 0;
    sk_smc_record request, reply;
    if (key_info(key, &request, &reply) != 0)
        return 0;
    /* The controller takes a write only of the key's exact size. */
    if (reply.data_size != length)
        return 0;
    /* key_info has zeroed the request and packed the key, so these fields must be filled in after
       it, or they would be wiped. */
    request.data_size = (uint32_t)length;
    request.command = SK_SMC_CMD_WRITE_BYTES;
    if (length > 0)
        memcpy(request.bytes, bytes, length);
    memset(&reply, 0, sizeof reply);
    return sk_smc_call(&request, &reply) == 0;
}

int sk_smc_read(const char* key, void* bytes, size_t length)
{
    if (length == 0 || length > sizeof((sk_smc_record*)0)->bytes || !bytes)
        return 0;
    sk_smc_record request, reply;
    if (key_info(key, &request, &reply) != 0 || reply.data_size != length)
        return 0;
    request.data_size = (uint32_t)length;
    request.command = SK_SMC_CMD_READ_BYTES;
    /* Clears the size answer left by key_info. */
    memset(&reply, 0, sizeof reply);
    if (sk_smc_call(&request, &reply) != 0)
        return 0;
    memcpy(bytes, reply.bytes, length);
    return 1;
}
