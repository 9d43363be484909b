# The campaign's new-game script, run once the starting heroes hold the players' slots:
# the opening movie plays, and when it ends the story opens on the Causeway, at the
# zone's own start point.
def main():
    startMovie("intro", "intro_done")
    waitsignal("intro_done")
    loadZone("demo_zone", "")

if __name__ == "__main__":
    main()
