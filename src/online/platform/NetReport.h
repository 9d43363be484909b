// The "netreport" console command, which prints the online session's players, the lobby's
// members and the host's authenticated clients on one line.
#pragma once

// "qzt: net players=<id>:<name>,... members=<n> authenticated=<n>".
void PrintNetReport();
void RegisterNetReportCommand();
