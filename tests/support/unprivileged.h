// Permission tests check what a user without rights sees; under root (how CI runs the suite)
// every file is writable, so their checked step runs in a child process that first becomes the
// unprivileged user nobody.
#pragma once

#include <functional>
#include <string>

namespace veldor::testing {

bool RunningAsRoot();

// Under root: drops the supplementary groups, then becomes nobody's group and user; nothing
// otherwise. Only for a forked child. False when a step failed.
bool BecomeUnprivilegedUser();

// Under root: gives path, and everything below it when it is a folder, to nobody, so that the
// owner's permission bits are the ones the child meets. Nothing otherwise. Sets error on failure.
bool HandToUnprivilegedUser(const std::string& path, std::string& error);

// Under root: copies program into folder, so that the unprivileged user can start it wherever
// the build folder lies (/root is closed to it on Debian), and makes folder 0755; returns the
// copy's path. Otherwise program itself. Empty, with error set, on failure.
std::string ProgramForUnprivilegedUser(const std::string& program, const std::string& folder,
                                       std::string& error);

// Under root: empty when the unprivileged user reaches path (every folder on the way open to
// it), else the reason, for a skip message; always empty otherwise.
std::string UnreachableForUnprivilegedUser(const std::string& path);

// Child exit code when BecomeUnprivilegedUser failed.
inline constexpr int kCouldNotDropPrivileges = 125;

// Runs fn in a forked child that became the unprivileged user first; fn's result (0..124) is the
// child's exit code, which this returns; -1 when the child did not end normally.
int RunAsUnprivilegedUser(const std::function<int()>& fn);

}  // namespace veldor::testing
