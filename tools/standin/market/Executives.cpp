/*
 * Makes a company's people and holding percentages from hash words alone, so the same seed and
 * share always give the same result. PersonName takes a surname and one or two given characters
 * from fixed lists, each drawn by a further Mix64 of the word and converted to GBK. ExecutivesOf
 * hashes one attempt after another until it has enough distinct names, and assigns each person a
 * duty from its position in the list.
 */
#include "tools/standin/market/Executives.h"

#include <algorithm>

#include "platform/sys/CodePage.h"
#include "tools/standin/market/Hash.h"

namespace kiv::standin {

namespace {

// UTF-8 in the source, GBK once converted; one character each.
const char* const kSurnames[] = {
    u8"王", u8"李", u8"张", u8"刘", u8"陈", u8"杨", u8"黄", u8"赵", u8"吴", u8"周", u8"徐", u8"孙", u8"马",
    u8"朱", u8"胡", u8"郭", u8"何", u8"高", u8"林", u8"罗", u8"郑", u8"梁", u8"谢", u8"宋", u8"唐", u8"许",
    u8"韩", u8"冯", u8"邓", u8"曹", u8"彭", u8"曾", u8"肖", u8"田", u8"董", u8"袁", u8"潘", u8"蒋", u8"蔡",
    u8"余", u8"杜", u8"叶", u8"程", u8"苏", u8"魏", u8"吕", u8"丁", u8"任", u8"沈", u8"姚",
};
const char* const kGiven[] = {
    u8"建", u8"国", u8"华", u8"明", u8"伟", u8"志", u8"强", u8"军", u8"平", u8"文", u8"海", u8"东", u8"丽",
    u8"芳", u8"敏", u8"静", u8"红", u8"涛", u8"斌", u8"宇", u8"晓", u8"俊", u8"峰", u8"磊", u8"颖", u8"霞",
    u8"凯", u8"杰", u8"刚", u8"辉", u8"鹏", u8"洁", u8"琳", u8"浩", u8"亮", u8"勇", u8"超", u8"新", u8"春",
    u8"秋", u8"云", u8"玉", u8"德", u8"荣", u8"光", u8"宁", u8"彬", u8"欣", u8"忠", u8"安",
};
const char* const kDuties[] = {u8"董事长", u8"总经理", u8"董事会秘书", u8"财务总监", u8"董事", u8"监事"};

template <size_t N>
std::string PickGbk(const char* const (&list)[N], uint64_t h) {
  // The hash modulo the list's length picks the entry, which is converted to GBK on every call.
  return Utf8ToGbk(list[h % N]);
}

}  // namespace

std::string PersonName(uint64_t h, const std::string& surname) {
  std::string name = surname.empty() ? PickGbk(kSurnames, h) : surname;
  const uint64_t g = Mix64(h);
  name += PickGbk(kGiven, g);
  // About two names in three get a second given character, chosen from a further Mix64 of g.
  if ((g >> 40) % 3 != 0) name += PickGbk(kGiven, Mix64(g));
  return name;
}

// A GBK character is two bytes, so the first two bytes are the surname; a name shorter than that
// is returned whole.
std::string SurnameOf(const std::string& name) { return name.substr(0, std::min<size_t>(2, name.size())); }

// (x >> 20) % 4000 / 100.0 lies in 0 to 39.99, so the result runs from 30.00 to 69.99 in steps of
// 0.01.
double TopTenHoldersPercentOf(const Security& s) { return 30.0 + (Mix64(s.id + 77) >> 20) % 4000 / 100.0; }

double ControllerPercentOf(const Security& s) {
  // The factor runs from 0.40 to 0.79.
  return TopTenHoldersPercentOf(s) * (0.4 + (Mix64(s.id + 78) % 40) / 100.0);
}

std::vector<Executive> ExecutivesOf(uint64_t seed, const Security& share) {
  // Six to nine people.
  const uint64_t count = 6 + Hash(seed, HashKind::kPeople, share.id) % 4;
  std::vector<Executive> out;
  // A duplicate name consumes an attempt but no slot, so the loop keeps hashing until count
  // distinct names are found.
  for (uint64_t attempt = 0; out.size() < count; ++attempt) {
    const uint64_t h = Hash(seed, HashKind::kPeople, share.id, 0, 0, attempt + 1);
    std::string name = PersonName(h);
    if (std::any_of(out.begin(), out.end(), [&](const Executive& e) { return e.name == name; })) continue;
    Executive e;
    e.name = std::move(name);
    const size_t position = std::min(out.size(), static_cast<size_t>(5));
    // Directors after the four officers, the last one or two supervisors.
    const bool supervisor = out.size() + 2 >= count && out.size() >= 4;
    e.duty = Utf8ToGbk(kDuties[supervisor ? 5 : std::min<size_t>(position, 4)]);
    // Ages run from 38 to 62.
    e.age = 38 + static_cast<int>((h >> 32) % 25);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace kiv::standin
