// A long seeded random run of table operations (appends, replaces that change
// keys, seeks, skips, deletions, rebuilds, packs and master changes) on a table
// with a character index and a numeric index, compared step by step with an
// in-memory model of both orders, and with CheckTbx clean throughout.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "db/check.h"
#include "db/table.h"
#include "index_fixture.h"

namespace db {
namespace {

using testing::ClearEngine;
using testing::JoinProblems;

// What the table should hold: the records and, per index, the order of keys.
// Equal keys keep the order in which their records entered the index (an
// insert goes after all equal keys); a rebuild leaves that order open, so the
// model then takes the order the index shows.
struct Model {
  struct Row {
    std::string Name, Num;
    bool Deleted = false;
  };
  struct Order {
    char Type;
    std::map<std::pair<std::string, std::uint64_t>, std::int32_t> Keys;
    std::vector<std::pair<std::string, std::uint64_t>> Of;  // per record
  };
  std::vector<Row> Rows{Row{}};  // 1-based
  Order Orders[2] = {{'C', {}, {}}, {'N', {}, {}}};
  std::uint64_t Seq = 0;

  std::string KeyFor(int index, std::int32_t r) const {
    return KeyOfText(Orders[index].Type, index == 0 ? Rows[static_cast<std::size_t>(r)].Name
                                                    : Rows[static_cast<std::size_t>(r)].Num);
  }
  void Enter(std::int32_t r) {
    for (int i = 0; i < 2; ++i) {
      auto& o = Orders[i];
      if (o.Of.size() <= static_cast<std::size_t>(r)) o.Of.resize(static_cast<std::size_t>(r) + 1);
      auto k = std::make_pair(KeyFor(i, r), ++Seq);
      o.Keys[k] = r;
      o.Of[static_cast<std::size_t>(r)] = k;
    }
  }
  void Change(std::int32_t r, const std::string& name, const std::string& num) {
    std::string old[2] = {KeyFor(0, r), KeyFor(1, r)};
    Rows[static_cast<std::size_t>(r)].Name = name;
    Rows[static_cast<std::size_t>(r)].Num = num;
    for (int i = 0; i < 2; ++i) {
      if (KeyFor(i, r) == old[i]) continue;
      auto& o = Orders[i];
      o.Keys.erase(o.Of[static_cast<std::size_t>(r)]);
      auto k = std::make_pair(KeyFor(i, r), ++Seq);
      o.Keys[k] = r;
      o.Of[static_cast<std::size_t>(r)] = k;
    }
  }
  std::vector<std::int32_t> Sequence(int index) const {
    std::vector<std::int32_t> out;
    for (const auto& [k, r] : Orders[index].Keys) out.push_back(r);
    return out;
  }
  // Takes the order of records the index shows (after a rebuild); false when
  // it does not sort by key.
  bool Adopt(int index, const std::vector<std::int32_t>& shown) {
    auto& o = Orders[index];
    o.Keys.clear();
    std::string previous;
    for (std::int32_t r : shown) {
      std::string key = KeyFor(index, r);
      if (CompareKeys(previous, key) > 0) return false;
      previous = key;
      auto k = std::make_pair(key, ++Seq);
      o.Keys[k] = r;
      o.Of[static_cast<std::size_t>(r)] = k;
    }
    return o.Keys.size() == Rows.size() - 1;
  }
};

class ModelTest : public testing::IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    auto dbf = DbfFile::InitDbf("PLACES");
    dbf->AddField(FieldDescriptor::Make("NAME", 'C', 40));
    dbf->AddField(FieldDescriptor::Make("NUM", 'N', 6, 1));
    dbf->CreateFile();
    ASSERT_EQ(TakeDbError(), 0);
    table_ = InitTable(std::move(dbf));
    table_->Open();
    table_->AddIndex(CreateTbx("BYNUM", "NUM", &table_->DataFile()));
    table_->AddIndex(CreateTbx("BYNAME", "NAME", &table_->DataFile()));
    ASSERT_EQ(TakeDbError(), 0);
    master_ = 0;  // BYNAME was added last: it is the master
  }

  std::string RandomName() {
    static const char* const kStems[] = {
        "Bern",
        "Z\x81rich",
        "St. Gallen",
        "Basel",
        "Chur",
        "Aarau",
        "Llanfairpwllgwyngyllgogerychwyrn",  // longer than 23 key characters
        "Llanfairpwllgwyngyllgogery",        // likewise, the same first 23
        "Llanfairpwllgwyngyllgog",           // exactly 23
        "Schaffhausen am Rheinfall und Umgebung",
        "Schaffhausen am Rheinfall und Umland",
        "",
        "a",
        "  Genf"};
    std::string s = kStems[rng_() % (sizeof kStems / sizeof kStems[0])];
    if (rng_() % 3 == 0) s += " " + std::to_string(rng_() % 7);
    return s.substr(0, 40);
  }
  std::string RandomNum() {
    if (rng_() % 10 == 0) return "";
    int tenths = static_cast<int>(rng_() % 400) - 150;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", tenths / 10.0);
    return buf;
  }
  // The field text as the data file stores it.
  static std::string Stored(const std::string& text, int width, bool right) {
    if (text.empty()) return std::string(static_cast<std::size_t>(width), ' ');
    if (right) return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
    return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
  }
  void Write(const std::string& name, const std::string& num) {
    PutFieldByName(*table_, "name", name);
    PutFieldByName(*table_, "num", num);
    table_->Replace();
  }
  // The records in the master index's order, walked with Skip.
  std::vector<std::int32_t> WalkTable() { return IndexTest::WalkTable(*table_); }
  std::vector<std::int32_t> Expected() const { return model_.Sequence(master_); }
  void FullCompare(const char* when) {
    ASSERT_EQ(WalkTable(), Expected()) << when;
    ASSERT_EQ(TakeDbError(), 0) << when;
  }
  void CheckIndexes() {
    for (int i = 1; i <= 2; ++i) {
      auto problems = CheckTbx(*table_->Index(i));
      ASSERT_TRUE(problems.empty()) << JoinProblems(problems);
    }
  }
  // Both orders after a rebuild: sorted by key, then taken as the new model order.
  void AdoptBoth() {
    for (int round = 0; round < 2; ++round) {
      std::vector<std::int32_t> shown =
          table_->RecordCount() > 0 ? WalkTable() : std::vector<std::int32_t>{};
      ASSERT_TRUE(model_.Adopt(master_, shown));
      table_->NextIndex();
      master_ = 1 - master_;
    }
  }
  // The position of r in the master order, or -1.
  int Rank(const std::vector<std::int32_t>& order, std::int32_t r) {
    for (std::size_t k = 0; k < order.size(); ++k)
      if (order[k] == r) return static_cast<int>(k);
    return -1;
  }

  void Run(int operations, unsigned seed) {
    rng_.seed(seed);
    for (int step = 0; step < operations; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      std::int32_t count = table_->RecordCount();
      unsigned op = rng_() % 1000;
      if (count < 20) op = 0;
      if (op < 140 && count < 900) {  // append
        std::string name = RandomName(), num = RandomNum();
        table_->AppendBlank();
        Write(name, num);
        std::int32_t r = table_->RecNo();
        ASSERT_EQ(r, count + 1);
        model_.Rows.push_back(
            {Stored(name, 40, false), Stored(num.empty() ? "" : num, 6, true), false});
        model_.Enter(r);
        ASSERT_EQ(TakeDbError(), 0);
        CheckNeighbours(r);
      } else if (op < 400) {  // replace with new keys
        std::int32_t r = 1 + static_cast<std::int32_t>(rng_() % static_cast<unsigned>(count));
        table_->GoTo(r);
        std::string name = rng_() % 4 ? RandomName() : std::string();
        std::string num = rng_() % 3 ? RandomNum() : std::string();
        if (name.empty()) name = model_.Rows[static_cast<std::size_t>(r)].Name;
        if (num.empty()) num = model_.Rows[static_cast<std::size_t>(r)].Num;
        std::size_t a = num.find_first_not_of(' ');
        num = a == std::string::npos ? "" : num.substr(a);
        std::size_t e = name.find_last_not_of(' ');
        name = e == std::string::npos ? "" : name.substr(0, e + 1);
        Write(name, num);
        model_.Change(r, Stored(name, 40, false), Stored(num, 6, true));
        ASSERT_EQ(TakeDbError(), 0);
        CheckNeighbours(r);
      } else if (op < 620) {  // seek
        std::string value = master_ == 0 ? RandomName() : RandomNum();
        table_->BlankBuffer();
        PutFieldByName(*table_, master_ == 0 ? "NAME" : "NUM", value);
        bool last = rng_() % 2 == 0;
        if (last)
          table_->SeekBufferLast();
        else
          table_->SeekBuffer();
        ASSERT_EQ(TakeDbError(), 0);
        std::string key =
            KeyOfText(master_ == 0 ? 'C' : 'N', Stored(value, master_ == 0 ? 40 : 6, master_ != 0));
        const auto& keys = model_.Orders[master_].Keys;
        std::int32_t want = 0;
        if (!last) {
          auto it = keys.lower_bound({key, 0});
          want = it != keys.end() ? it->second : keys.rbegin()->second;
        } else {
          auto it = keys.upper_bound({key, ~std::uint64_t{0}});
          want = it != keys.begin() ? std::prev(it)->second : keys.begin()->second;
        }
        ASSERT_EQ(table_->RecNo(), want) << "seeking " << key;
        ASSERT_EQ(table_->Found(),
                  model_.Orders[master_].Of[static_cast<std::size_t>(want)].first == key);
      } else if (op < 840) {  // skip
        auto order = Expected();
        int from = static_cast<int>(rng_() % order.size());
        table_->GoTo(order[static_cast<std::size_t>(from)]);
        int by = static_cast<int>(rng_() % 20) - 10;
        if (by >= 0) ++by;
        table_->Skip(by);
        ASSERT_EQ(TakeDbError(), 0);
        int to = from + by;
        bool bof = to < 0, eof = to >= static_cast<int>(order.size());
        to = std::clamp(to, 0, static_cast<int>(order.size()) - 1);
        ASSERT_EQ(table_->RecNo(), order[static_cast<std::size_t>(to)]) << "skip " << by;
        ASSERT_EQ(table_->Bof(), bof);
        ASSERT_EQ(table_->Eof(), eof);
      } else if (op < 950) {  // delete or recall
        std::int32_t r = 1 + static_cast<std::int32_t>(rng_() % static_cast<unsigned>(count));
        table_->GoTo(r);
        bool deleted = !model_.Rows[static_cast<std::size_t>(r)].Deleted;
        if (deleted)
          table_->Delete();
        else
          table_->Recall();
        table_->Replace();
        model_.Rows[static_cast<std::size_t>(r)].Deleted = deleted;
        ASSERT_EQ(TakeDbError(), 0);
        ASSERT_EQ(table_->IsDeleted(), deleted);
      } else if (op < 995) {  // another master
        table_->NextIndex();
        master_ = 1 - master_;
        ASSERT_EQ(TakeDbError(), 0);
      } else if (op < 999) {  // rebuild: every index, or the master dropped and added anew
        if (rng_() % 2) {
          table_->Reindex();
        } else {
          table_->DropMasterIndex();
          ASSERT_EQ(TakeDbError(), 0);
          table_->AddIndex(CreateTbx(master_ == 0 ? "BYNAME" : "BYNUM",
                                     master_ == 0 ? "NAME" : "NUM", &table_->DataFile()));
        }
        ASSERT_EQ(TakeDbError(), 0);
        AdoptBoth();
        CheckIndexes();
      } else {  // pack away the deleted records
        Pack();
      }
      if (step % 1000 == 999) {
        FullCompare("periodic comparison");
      }
      if (step % 5000 == 4999) CheckIndexes();
      if (HasFatalFailure()) return;
    }
    FullCompare("at the end");
    CheckIndexes();
  }

  // The master's neighbours of the record just written, and the record itself.
  void CheckNeighbours(std::int32_t r) {
    ASSERT_EQ(table_->RecNo(), r);
    auto order = Expected();
    int k = Rank(order, r);
    ASSERT_GE(k, 0);
    table_->Skip(1);
    if (k + 1 < static_cast<int>(order.size())) {
      ASSERT_EQ(table_->RecNo(), order[static_cast<std::size_t>(k) + 1]);
      table_->Skip(-1);
    } else {
      ASSERT_TRUE(table_->Eof());
    }
    ASSERT_EQ(table_->RecNo(), r);
    ASSERT_EQ(TakeDbError(), 0);
  }

  void Pack() {
    table_->Pack();
    ASSERT_EQ(TakeDbError(), 0);
    Model packed;
    std::vector<std::int32_t> renumber(model_.Rows.size(), 0);
    for (std::size_t r = 1; r < model_.Rows.size(); ++r) {
      if (model_.Rows[r].Deleted) continue;
      packed.Rows.push_back(model_.Rows[r]);
      renumber[r] = static_cast<std::int32_t>(packed.Rows.size() - 1);
      packed.Enter(renumber[r]);
    }
    model_ = packed;
    ASSERT_EQ(table_->RecordCount(), static_cast<std::int32_t>(model_.Rows.size() - 1));
    if (table_->RecordCount() > 0) AdoptBoth();
    CheckIndexes();
  }

  std::unique_ptr<DbTable> table_;
  Model model_;
  int master_ = 0;
  std::mt19937 rng_;
};

TEST_F(ModelTest, HundredThousandOperations) {
  Run(100000, 20261220);
  EXPECT_GT(table_->RecordCount(), 100);
}

TEST_F(ModelTest, AnotherSeed) { Run(20000, 42); }

}  // namespace
}  // namespace db
