// The sites the program knows, from real files: the built-in four, the
// user's definitions beside and over them, the files that cannot be used,
// and where each site's base URL comes from.

#include "sites/site_catalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/built_in_sites.h"
#include "sites/site_runs.h"
#include "support/environment_change.h"
#include "support/page_server.h"
#include "support/site_test_support.h"
#include "support/temporary_folder.h"

namespace sms::test {
namespace {

namespace fs = std::filesystem;

// Builds a small definition in TOML. The arguments go into the text unescaped, so a quote or
// backslash in one of them would break the file. An empty base_url leaves its line out altogether,
// which is a different case for the loader than a line with an empty value.
std::string definition(const std::string& name, const std::string& base_url,
                       const std::string& sender_left = "from=") {
  return "name = \"" + name + "\"\n" +
         (base_url.empty() ? "" : "base_url = \"" + base_url + "\"\n") +
         "[numbers]\npages = [\"/numbers\"]\nnumber = { left = \"tel:\", right = \";\" }\n"
         "country = \"+86\"\n"
         "[message]\npath = \"/sms/{number}\"\n"
         "sender = { left = \"" +
         sender_left +
         "\", right = \"&\" }\ncontent = { left = \"text=\", right = \"&\" }\n"
         "time = { left = \"at=\", right = \"&\" }\n";
}

// The ids in the catalog's own order, so the comparisons below check the order of the sites as
// well as which ones are there.
std::vector<std::string> ids_of(const SiteCatalog& catalog) {
  std::vector<std::string> ids;
  for (const CatalogSite& site : catalog.sites) {
    ids.push_back(site.definition.id);
  }
  return ids;
}

TEST(SiteCatalog, WithoutAFolderTheBuiltInFour) {
  TemporaryFolder folder;
  // A folder that does not exist and an empty path both count as having no user definitions, and
  // neither is reported as an error.
  for (const fs::path& sites : {folder.path() / "absent", fs::path()}) {
    const SiteCatalog catalog = load_site_catalog(sites);
    EXPECT_TRUE(catalog.errors.empty());
    // An ASSERT, because the slot lookups below need all four sites to be there.
    ASSERT_EQ(ids_of(catalog),
              (std::vector<std::string>{"interface1", "interface2", "interface3", "interface4"}));
    // Slots count from 1, so slot(1) is interface1 and slot(4) is interface4.
    for (int slot = 1; slot <= 4; ++slot) {
      const CatalogSite& site = catalog.slot(slot);
      EXPECT_EQ(site.origin, SiteOrigin::built_in);
      EXPECT_EQ(site.definition, built_in_definition(slot));
      EXPECT_EQ(site.text, built_in_definition_text(slot));
    }
  }
}

TEST(SiteCatalog, UserFilesAddAndReplaceSitesAndBadOnesAreSaidOnce) {
  TemporaryFolder folder;
  const fs::path sites = folder.path() / "sites";
  // Kept in a variable so that the catalog's text can be compared with exactly what was written to
  // the file.
  const std::string mine = definition("Mine", "https://mine.example");
  folder.write("sites/zeta.toml", definition("Zeta", "https://zeta.example"));
  folder.write("sites/mine.toml", mine);
  // The file's name without .toml is the site's id. This one matches a built-in id, so it takes
  // over slot 3 instead of adding a fifth site.
  folder.write("sites/interface3.toml", definition("My 3", ""));
  // Broken: a slot's file (the built-in stays) and a new site's.
  folder.write("sites/interface2.toml", "name = \"broken\"\n[numbers\n");
  // The id "broken" belongs to no slot, so the definition has to bring its own base URL; the build
  // has URLs for the four slots alone.
  folder.write("sites/broken.toml", definition("No base URL", ""));
  // Not definitions: left alone.
  folder.write("sites/notes.txt", "not a site");
  // The name ends in .toml but starts with a dot, as an editor's scratch file does. It must show
  // up neither among the sites nor among the errors.
  folder.write("sites/.mine.toml.swp.toml", "scratch");
  // In contrast to the two files above, this one is reported: its name ends in .toml, so it gets
  // an error saying that it is a folder.
  fs::create_directories(sites / "folder.toml");

  const SiteCatalog catalog = load_site_catalog(sites);
  // The four slots keep their places at the front, whether replaced or not, and the added sites
  // follow by id. Zeta was written before mine and still comes after it, so the order in which
  // files are created does not matter.
  EXPECT_EQ(ids_of(catalog), (std::vector<std::string>{"interface1", "interface2", "interface3",
                                                       "interface4", "mine", "zeta"}));
  EXPECT_EQ(catalog.slot(2).definition, built_in_definition(2));
  EXPECT_EQ(catalog.slot(3).origin, SiteOrigin::user_file);
  EXPECT_EQ(catalog.slot(3).definition.name, "My 3");
  EXPECT_EQ(catalog.slot(3).file, sites / "interface3.toml");
  ASSERT_NE(catalog.find("mine"), nullptr);
  EXPECT_EQ(catalog.find("mine")->text, mine);
  EXPECT_EQ(catalog.find("mine")->definition.base_url, "https://mine.example");
  EXPECT_EQ(catalog.find("broken"), nullptr);
  EXPECT_EQ(catalog.find("notes"), nullptr);

  // Three of the entries are at fault: broken.toml, folder.toml and interface2.toml. The count is
  // asserted first because the lines below index into the list.
  ASSERT_EQ(catalog.errors.size(), 3u);
  EXPECT_EQ(catalog.errors[0].file, (sites / "broken.toml").string());
  EXPECT_NE(catalog.errors[0].what.find("base_url is missing"), std::string::npos);
  // Zero means that no built-in site stands in for the refused file. For interface2.toml below it
  // is the slot number, 2.
  EXPECT_EQ(catalog.errors[0].built_in_kept, 0);
  EXPECT_EQ(catalog.errors[1].file, (sites / "folder.toml").string());
  EXPECT_EQ(catalog.errors[1].what, "it is a folder, not a file");
  EXPECT_EQ(catalog.errors[2].file, (sites / "interface2.toml").string());
  EXPECT_EQ(catalog.errors[2].line, 2);
  EXPECT_EQ(catalog.errors[2].built_in_kept, 2);
}

TEST(SiteCatalog, AFileOverOneMebibyteIsRefusedUnread) {
  TemporaryFolder folder;
  // The run of # is one long TOML comment after a complete definition, so size is the one thing
  // wrong with this file. The padding alone has kMaxDefinitionBytes bytes, and the definition in
  // front takes the total over the limit.
  folder.write("sites/big.toml",
               definition("Big", "http://a.example") + std::string(kMaxDefinitionBytes, '#'));
  const SiteCatalog catalog = load_site_catalog(folder.path() / "sites");
  ASSERT_EQ(catalog.errors.size(), 1u);
  EXPECT_EQ(catalog.errors[0].line, 0);
  EXPECT_EQ(catalog.errors[0].what, "it is larger than 1 MiB, too large for a site definition");
}

TEST(SiteCatalog, TheDefaultFolderIsBesideTheSettingsFile) {
  EnvironmentChange environment;
  // XDG_CONFIG_HOME is tried first. The fallback to .config under HOME is checked after it is
  // taken away, since it would otherwise win.
  environment.set("XDG_CONFIG_HOME", "/tmp/xdg");
  EXPECT_EQ(default_sites_folder(), fs::path("/tmp/xdg/sms-receiver/sites"));
  environment.set("XDG_CONFIG_HOME", nullptr);
  environment.set("HOME", "/home/u");
  EXPECT_EQ(default_sites_folder(), fs::path("/home/u/.config/sms-receiver/sites"));
}

TEST(BaseUrls, CommandLineThenSettingsThenDefinitionThenBuild) {
  // Each source uses host names of its own, so the URL that comes out shows which source won.
  const SiteUrls build{{"http://build1", "http://build2", "http://build3", "http://build4"}};
  Settings settings;
  // The array counts from 0 while slots count from 1, so index 0 is the URL of slot 1.
  settings.site_urls[0] = "http://settings1";

  CatalogSite slot1{built_in_definition(1), SiteOrigin::built_in, {}, {}};
  CatalogSite slot2{built_in_definition(2), SiteOrigin::built_in, {}, {}};
  slot2.definition.base_url = "http://definition2";
  CatalogSite slot3{built_in_definition(3), SiteOrigin::built_in, {}, {}};
  CatalogSite other{built_in_definition(1), SiteOrigin::user_file, {}, {}};
  other.definition.id = "other";
  other.definition.base_url = "http://definition-other";
  settings.site_urls[1] = "";

  const struct {
    const CatalogSite& site;
    std::optional<std::string> command_line;
    std::string url;
    BaseUrlSource source;
  } cases[]{
      {slot1, "http://command", "http://command", BaseUrlSource::command_line},
      {slot1, std::nullopt, "http://settings1", BaseUrlSource::settings_file},
      {slot2, std::nullopt, "http://definition2", BaseUrlSource::definition},
      {slot3, std::nullopt, "http://build3", BaseUrlSource::build},
      {other, std::nullopt, "http://definition-other", BaseUrlSource::definition},
      {other, "http://command", "http://command", BaseUrlSource::command_line},
  };
  for (const auto& c : cases) {
    const ChosenSite chosen = choose_site(c.site, settings, build, c.command_line);
    EXPECT_EQ(chosen.target.base_url, c.url);
    EXPECT_EQ(chosen.base_url_source, c.source) << c.url;
    EXPECT_EQ(chosen.target.definition, c.site.definition);
  }
  // The settings file's URL of slot 2 wins over the definition's.
  settings.site_urls[1] = "http://settings2";
  EXPECT_EQ(choose_site(slot2, settings, build).target.base_url, "http://settings2");
}

TEST(BaseUrls, APathPrefixKeepsEveryRequestUnderIt) {
  PageServer server;
  // The list page exists under the prefix alone, so a request that dropped /mirror would not find
  // it.
  server.set_page("/mirror/", "<h3>+86 17000000001</h3>");
  TemporaryFolder folder;
  const LoadedSettings loaded = load_settings(
      folder.write("s.conf", "[sites]\ninterface1 = \"" + server.base_url() + "/mirror/\"\n"));
  // Checked before the settings are used; the message says what was wrong with the file.
  ASSERT_FALSE(loaded.error) << describe(*loaded.error);
  const SiteCatalog catalog = load_site_catalog({});
  const ChosenSite site = choose_site(catalog.slot(1), loaded.settings, default_site_urls());
  const NumberRunResult result = fetch_numbers(site.target);
  EXPECT_TRUE(result.site_answered());
  ASSERT_EQ(server.requests().size(), 1u);
  // The base URL ends in a slash and the site's list page is "/", and the two must join with a
  // single slash: /mirror/, not /mirror//.
  EXPECT_EQ(server.requests()[0].target, "/mirror/");
  EXPECT_EQ(result.rows, std::vector<NumberRow>{row_of("1", "+86", "17000000001")});
}

}  // namespace
}  // namespace sms::test
