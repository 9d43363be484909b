# The campaign's new-game script, run once the starting heroes hold the players' slots:
# the story opens on the Causeway, at the zone's own start point.
def main():
    loadZone("demo_zone", "")

if __name__ == "__main__":
    main()
