/*
 * Builds the help text as one string, covering the command line, the needs of the program, its
 * writes to the drives and the exit status. Nothing is computed, so the text has to be kept in
 * step by hand with the behaviour it describes.
 */
#include "machines/linux/linux_usage.h"

namespace linuxpc {

std::string LinuxUsage()
{
    // The adjacent literals join into one string, so each line needs its own \n, and the text
    // already ends with one. In the exit status part, 49 for A131 is the low byte of that
    // hexadecimal code: 0x31 = 3 * 16 + 1 = 49.
    return "usage: hdvx [--report FILE] [--quiet] [--] [S [Q|C]]\n"
           "       hdvx -h | --help | --version\n"
           "\n"
           "HDVX on the PC it runs on, under Linux: the ATA drives of its IDE controllers,\n"
           "reached through their task-file ports by programmed I/O. Without arguments the\n"
           "interactive program runs; S (or S Q) runs the QUICK TEST of drive 0 without\n"
           "dialogs, S C the QUICK then the COMPREHENSIVE TEST, and the result is the exit\n"
           "status.\n"
           "\n"
           "  --report FILE   at exit, write the JSON report of the run (docs/report-format.md)\n"
           "  --quiet         no verdict line per tested drive on standard error\n"
           "  -h, --help      this text\n"
           "  --version       the version\n"
           "\n"
           "HDVX writes to the drives: every test writes its test record into a SMART log\n"
           "page of the drive, and the interactive program, after you agree to lose their\n"
           "data, rewrites the unreadable sectors it restores with zeros.\n"
           "\n"
           "Needs root (direct port access) and no kernel ATA driver on the controller\n"
           "(unbind it first, see hdvx(1)); drives behind AHCI or USB: hdvx-sat.\n"
           "\n"
           "Exit status: HDVX's own (interactive: 0, or 1 without memory; automatic: 0\n"
           "passed, 1 bad blocks, the low byte of a failure's result code such as 49 for\n"
           "A131, 240 to 246; 245 a bad command line), 2 when the machine cannot be used,\n"
           "125 when HDVX waits for a key and standard input or output is no terminal.\n";
}

}  // namespace linuxpc
