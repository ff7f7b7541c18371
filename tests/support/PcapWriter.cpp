/*
 * Builds a capture in memory, byte by byte, and has tshark read it back as text. tsharkDecode ties
 * the steps together: each payload becomes a frame, the frames go into one file in a temporary
 * folder, tshark runs on that file and the folder is removed. The integer helpers fix the byte
 * order whatever the host: little-endian for the capture's own fields, big-endian for the network
 * headers.
 */
#include "PcapWriter.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>

#include "TestSupport.h"

namespace omktest {

namespace {

void le16(PcapBytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void le32(PcapBytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b.push_back(uint8_t(v >> (8 * i)));
    }
}

void be16(PcapBytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

}  // namespace

// The length fields have 16 bits, so a payload may have at most 65507 bytes (65535 less 20 for IP
// and 8 for UDP).
PcapBytes udpFrame(const PcapBytes& payload)
{
    PcapBytes f = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0x08, 0x00};
    PcapBytes ip = {0x45, 0};
    be16(ip, uint16_t(20 + 8 + payload.size()));
    const uint8_t rest[] = {0, 1, 0x40, 0, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
    ip.insert(ip.end(), rest, rest + sizeof(rest));
    // The IPv4 header checksum is the inverted ones' complement sum of the header's 16-bit words,
    // taken while its own field (bytes 10 and 11) is still zero. With an empty payload the words
    // add up to 0x1C330, the carry folds in to give 0xC331, and the stored value is 0x3CCE.
    uint32_t sum = 0;
    for (size_t i = 0; i < ip.size(); i += 2) {
        sum += uint32_t(ip[i]) << 8 | ip[i + 1];
    }
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    uint16_t check = uint16_t(~sum);
    ip[10] = uint8_t(check >> 8);
    ip[11] = uint8_t(check);
    f.insert(f.end(), ip.begin(), ip.end());
    be16(f, 7410);
    be16(f, 7400);
    be16(f, uint16_t(8 + payload.size()));
    be16(f, 0);  // no checksum
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

bool writePcap(const std::string& path, const std::vector<PcapBytes>& frames)
{
    PcapBytes file;
    le32(file, 0xA1B2C3D4u);
    le16(file, 2);
    le16(file, 4);
    le32(file, 0);
    le32(file, 0);
    le32(file, 65535);
    le32(file, 1);
    // A fixed start and one second per frame give the same file for the same frames on each run.
    uint32_t second = 1700000000u;
    for (const PcapBytes& frame : frames) {
        le32(file, second++);
        le32(file, 0);
        le32(file, uint32_t(frame.size()));
        le32(file, uint32_t(frame.size()));
        file.insert(file.end(), frame.begin(), frame.end());
    }
    FILE* fp = fopen(path.c_str(), "wb");
    if (fp == NULL) {
        return false;
    }
    bool ok = fwrite(file.data(), 1, file.size(), fp) == file.size();
    // fclose comes first in the condition so that the file is closed even after a short write;
    // buffered data that fails to reach the file on closing also counts as failure.
    return fclose(fp) == 0 && ok;
}

bool haveTshark()
{
    return system("command -v tshark >/dev/null 2>&1") == 0;
}

std::string tsharkRun(const std::string& file, const std::string& args, int* rc)
{
    // RTPS by its magic before any dissector of a port: a send socket's
    // ephemeral port may be one Wireshark knows (44818 is EtherNet/IP).
    const std::string cmd =
        "timeout 60 tshark -n -r " + file + " --enable-heuristic rtps_udp -o udp.try_heuristic_first:TRUE " + args;
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == NULL) {
        // Without a pipe the result is empty and rc keeps the value the caller gave it.
        return out;
    }
    char buf[4096];
    // Reads to the end of the output before pclose, so tshark can't block on a full pipe while it
    // is being waited for.
    for (size_t n; (n = fread(buf, 1, sizeof(buf), p)) > 0;) {
        out.append(buf, n);
    }
    const int status = pclose(p);
    if (rc != NULL) {
        *rc = status;
    }
    return out;
}

std::string tsharkDecode(const std::vector<PcapBytes>& payloads, int* rc)
{
    *rc = -1;
    std::string dir = makeTempDir("rtps");
    if (dir.empty()) {
        return "no temporary folder";
    }
    std::string pcap = dir + "/rtps.pcap";
    std::vector<PcapBytes> frames;
    for (const PcapBytes& p : payloads) {
        frames.push_back(udpFrame(p));
    }
    std::string out;
    if (!writePcap(pcap, frames)) {
        out = "cannot write " + pcap;
    } else {
        out = tsharkRun(pcap, "-V 2>&1", rc);
    }
    // Reached after a failed write as well, so the folder goes in both cases.
    std::filesystem::remove_all(dir);
    return out;
}

}  // namespace omktest
