// Vardex writes its early log ("logger_asserts.log") to the current folder. A test or benchmark
// program linked with this file runs in a folder of its own, made in the temporary folder before
// main and removed when the program ends, so that nothing is left where it was started. The
// program named in HARNIX_WORK_FOLDER keeps the folder across an exec of itself; the processes it
// starts stay in it and leave it to the program.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

class WorkFolder
{
public:
    WorkFolder()
    {
        const std::string mine = std::to_string(::getpid()) + ":";
        if (const char* given = std::getenv("HARNIX_WORK_FOLDER")) {
            const std::string text = given;
            const std::string folder = text.substr(text.find(':') + 1);
            std::error_code error;
            if (std::filesystem::equivalent(folder, std::filesystem::current_path(), error)) {
                if (text.rfind(mine, 0) == 0)
                    m_folder = folder;
                return;
            }
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/work-XXXXXX";
        if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0)
            std::abort();
        m_folder = pattern;
        ::setenv("HARNIX_WORK_FOLDER", (mine + m_folder).c_str(), 1);
    }
    ~WorkFolder()
    {
        if (m_folder.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

private:
    std::string m_folder; // empty when another process owns the folder
};

const WorkFolder workFolder;

} // namespace
