#include "CProjectIds.h"

#include <map>

namespace {

// One fixed number per element and variant, so that every run writes the same
// text; the configurations, builders and projects keep their known numbers.
const std::map<std::string, std::string> kCppIds = {
    {"Debug/config", "152978994"},
    {"Debug/toolChain", "927410756"},
    {"Debug/platform", "130939221"},
    {"Debug/builder", "1315089637"},
    {"Debug/archiver", "1923673640"},
    {"Debug/cpp.compiler", "1337447790"},
    {"Debug/cpp.opt", "675008807"},
    {"Debug/cpp.debug", "698983593"},
    {"Debug/cpp.defs", "173232475"},
    {"Debug/cpp.includes", "1789419139"},
    {"Debug/cpp.std", "717893659"},
    {"Debug/cpp.compiler/input", "2059782704"},
    {"Debug/c.compiler", "1059178942"},
    {"Debug/c.opt", "1513802963"},
    {"Debug/c.debug", "1104162096"},
    {"Debug/c.std", "1576919308"},
    {"Debug/c.compiler/input", "423189438"},
    {"Debug/c.linker", "647867402"},
    {"Debug/cpp.linker", "2040974490"},
    {"Debug/link.libs", "933846138"},
    {"Debug/link.paths", "1140552925"},
    {"Debug/cpp.linker/input", "2010274082"},
    {"Debug/assembler", "987800085"},
    {"Debug/assembler/input", "1739717215"},
    {"Release/config", "482802413"},
    {"Release/toolChain", "529666893"},
    {"Release/platform", "1853613310"},
    {"Release/builder", "2087916250"},
    {"Release/archiver", "1247770413"},
    {"Release/cpp.compiler", "136362156"},
    {"Release/cpp.opt", "373025712"},
    {"Release/cpp.debug", "712892466"},
    {"Release/cpp.compiler/input", "740908146"},
    {"Release/c.compiler", "477447275"},
    {"Release/c.opt", "1981262577"},
    {"Release/c.debug", "744853013"},
    {"Release/c.compiler/input", "968992209"},
    {"Release/c.linker", "662059964"},
    {"Release/cpp.linker", "1095511067"},
    {"Release/cpp.linker/input", "1745869894"},
    {"Release/assembler", "1839513899"},
    {"Release/assembler/input", "1361995804"},
    {"project", "568469579"},
};

const std::map<std::string, std::string> kCIds = {
    {"Debug/config", "1985275983"},
    {"Debug/toolChain", "781916485"},
    {"Debug/platform", "548705008"},
    {"Debug/builder", "572320083"},
    {"Debug/archiver", "398857897"},
    {"Debug/cpp.compiler", "1235497647"},
    {"Debug/cpp.opt", "1384541786"},
    {"Debug/cpp.debug", "410786365"},
    {"Debug/c.compiler", "2095007784"},
    {"Debug/c.opt", "184240694"},
    {"Debug/c.debug", "956833586"},
    {"Debug/c.includes", "1389957451"},
    {"Debug/c.std", "1317541037"},
    {"Debug/c.compiler/input", "2122309422"},
    {"Debug/c.linker", "969872771"},
    {"Debug/link.libs", "1675972613"},
    {"Debug/link.paths", "1648959286"},
    {"Debug/c.linker/input", "896560709"},
    {"Debug/cpp.linker", "1645110671"},
    {"Debug/assembler", "773453513"},
    {"Debug/assembler/input", "1375284364"},
    {"Release/config", "1906767182"},
    {"Release/toolChain", "531784814"},
    {"Release/platform", "1799548912"},
    {"Release/builder", "1324045061"},
    {"Release/archiver", "907230535"},
    {"Release/cpp.compiler", "223921780"},
    {"Release/cpp.opt", "856491297"},
    {"Release/cpp.debug", "398744284"},
    {"Release/c.compiler", "1716116861"},
    {"Release/c.opt", "1236362721"},
    {"Release/c.debug", "352768865"},
    {"Release/c.compiler/input", "1321894593"},
    {"Release/c.linker", "150199522"},
    {"Release/c.linker/input", "1580177729"},
    {"Release/cpp.linker", "405630133"},
    {"Release/assembler", "2015057043"},
    {"Release/assembler/input", "1053101408"},
    {"project", "2025928115"},
};

}  // namespace

std::string cprojectId(bool cpp, const std::string& key)
{
    const auto& table = cpp ? kCppIds : kCIds;
    auto it = table.find(key);
    if (it == table.end())
        throw std::string("no .cproject number for ") + key;
    return it->second;
}
