// program_run.h - starting the real game program from a test, in a folder of the
// test's own, with exactly the environment the test gives it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bulwark::test {

// Starts program with args and only the given environment; its standard output
// and error go to the files named (an empty name keeps the test's own). The
// process id, or -1 when it cannot be started.
inline pid_t spawnProgram(const std::string& program, std::vector<std::string> args,
                          const std::map<std::string, std::string>& environment, const std::string& outFile,
                          const std::string& errFile) {
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> assignments;
    for (const auto& [name, value] : environment) assignments.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& a : assignments) envp.push_back(a.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!errFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// The exit code of a started program, or minus the signal that ended it. With
// a limit (in 10 ms steps), a program still running then is killed and the
// result is PROGRAM_HUNG, so that a hang fails its test instead of the suite.
inline constexpr int PROGRAM_HUNG = -999;
inline int waitForProgram(pid_t pid, int limitSteps = -1) {
    int status = 0;
    if (limitSteps < 0) {
        waitpid(pid, &status, 0);
    } else {
        for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
            if (waited == limitSteps) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return PROGRAM_HUNG;
            }
            usleep(10000);
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Lays out a game folder of a test's own at folder (emptied first): the
// program and the engine libraries copied from the built game folder dist, all
// of them or all but the OpenGL backend, and dist's Data folder linked whole
// (or, with Data::OwnFolder, each of its entries linked into a Data folder of
// the test's own, so that the save and the replays written there are this
// run's). The copies make the program find its libraries beside it and write
// its files into folder.
enum class Libraries { All, SoftwareOnly };
enum class Data { Linked, OwnFolder };
inline void layOutGameFolder(const std::filesystem::path& folder, const std::filesystem::path& dist,
                             Libraries libraries = Libraries::All, Data data = Data::Linked) {
    namespace fs = std::filesystem;
    fs::remove_all(folder);
    fs::create_directories(folder / "Engine");
    fs::copy_file(dist / "bulwark", folder / "bulwark");
    for (const auto& entry : fs::directory_iterator(dist / "Engine")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".so") continue;
        if (libraries == Libraries::SoftwareOnly && name.rfind("k2dlibgl", 0) == 0) continue;
        fs::copy_file(entry.path(), folder / "Engine" / name);
    }
    if (data == Data::Linked) {
        fs::create_directory_symlink(dist / "Data", folder / "Data");
    } else {
        fs::create_directories(folder / "Data");
        for (const auto& entry : fs::directory_iterator(dist / "Data"))
            fs::create_symlink(entry.path(), folder / "Data" / entry.path().filename());
    }
}

}  // namespace bulwark::test
