#!/usr/bin/python3
"""Drives the hotline's pages in a headless Chromium, as a hotline member would.

Arguments: BASE_URL ACCOUNT PASSWORD REPORT SCREEN HTML_FILE DOWNLOADS PROFILE KEY_DIGEST
(REPORT, SCREEN and HTML_FILE are submission numbers: a report with a script in its text, a
screenshot, and an HTML page with a script; KEY_DIGEST the Base64 SHA-256 of the server
certificate's public key, which the browser trusts). Prints one line per step passed; any failure ends
the run with a traceback and exit code 1.
"""
import os
import sys
import time

from selenium import webdriver
from selenium.common.exceptions import NoAlertPresentException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

BASE, ACCOUNT, PASSWORD, REPORT, SCREEN, HTML_FILE, DOWNLOADS, PROFILE, KEY = sys.argv[1:10]


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--ignore-certificate-errors-spki-list=" + KEY, "--no-first-run", "--disable-sync",
                     "--disable-background-networking", "--disable-component-update",
                     "--user-data-dir=" + PROFILE, "--window-size=1280,1000"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"download.default_directory": DOWNLOADS,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(30)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": DOWNLOADS})
    return driver


def step(text):
    print("passed:", text, flush=True)


def no_alert(driver):
    try:
        driver.switch_to.alert
    except NoAlertPresentException:
        return
    raise AssertionError("a script of a submission ran: an alert is open")


def replaced(element):
    """True once the element's page has gone. The driver names a node of a page that went
    either stale or not belonging to the document, depending on the moment."""
    def check(_):
        try:
            element.is_enabled()
            return False
        except WebDriverException:
            return True
    return check


def click_and_wait(driver, element):
    element.click()
    WebDriverWait(driver, 20).until(replaced(element))
    WebDriverWait(driver, 20).until(
        lambda d: d.execute_script("return document.readyState") == "complete")


def submit(driver, selector):
    """Clicks a form's button and waits until the next page has replaced this one."""
    click_and_wait(driver, driver.find_element(By.CSS_SELECTOR, selector))


def login(driver, password):
    driver.get(BASE + "/hotline/login")
    driver.find_element(By.NAME, "name").send_keys(ACCOUNT)
    driver.find_element(By.NAME, "password").send_keys(password)
    submit(driver, "form.login button")


def main():
    driver = browser()
    try:
        driver.get(BASE + "/hotline/")
        assert driver.current_url.endswith("/hotline/login"), driver.current_url
        step("without a session the list leads to the login")

        login(driver, "das-ist-falsch")
        assert "Name oder Kennwort ist falsch" in driver.page_source, driver.page_source
        assert driver.find_elements(By.CSS_SELECTOR, "header .account") == []
        step("a wrong password is refused")

        login(driver, PASSWORD)
        account = driver.find_element(By.CSS_SELECTOR, "header .account").text
        assert account == "Angemeldet als " + ACCOUNT, account
        step("the login opens the list")

        driver.find_element(By.NAME, "kdnrkr").send_keys("4711")
        submit(driver, "form.filter button")
        links = [a.text for a in driver.find_elements(By.CSS_SELECTOR, "table.submissions a")]
        assert links == [REPORT], links
        step("the report is found by its customer number")

        click_and_wait(driver, driver.find_element(By.LINK_TEXT, REPORT))
        no_alert(driver)
        assert driver.title.startswith("Einsendung " + REPORT), driver.title
        sections = [a.text for a in driver.find_elements(By.CSS_SELECTOR, "nav.sections a")]
        assert sections == ["Karomat", "Sortiva"], sections
        failed = [m.text for m in driver.find_elements(By.CSS_SELECTOR, "mark.failed")]
        assert failed == [">>-<script>alert('Bericht')</script>"], failed
        assert driver.find_elements(By.TAG_NAME, "script") == []
        driver.find_element(By.LINK_TEXT, "Sortiva").click()
        assert driver.current_url.endswith("#abschnitt-2"), driver.current_url
        step("the report shows its sections and its script only as text")

        driver.get(BASE + "/hotline/submission?id=" + SCREEN)
        image = driver.find_element(By.CSS_SELECTOR, "img.preview")
        width = driver.execute_script("return arguments[0].naturalWidth", image)
        assert width == 64, width
        step("the screenshot is shown")

        driver.get(BASE + "/hotline/submission?id=" + HTML_FILE)
        assert "nur zum Herunterladen" in driver.page_source
        page = driver.current_url
        driver.find_element(By.CSS_SELECTOR, "a.download").click()
        saved = os.path.join(DOWNLOADS, HTML_FILE + "-seite.html")
        for _ in range(100):
            if os.path.exists(saved):
                break
            time.sleep(0.1)
        assert os.path.exists(saved), os.listdir(DOWNLOADS)
        no_alert(driver)
        assert driver.current_url == page, driver.current_url
        assert driver.title != "pwned", driver.title
        step("the HTML file only downloads")

        # A form without its token, as another site would send it: refused, the session stays.
        driver.get(BASE + "/hotline/")
        driver.execute_script(
            "document.querySelector('header form input[name=form_token]').remove()")
        submit(driver, "header form button")
        assert "Das Formular ist ungültig" in driver.page_source
        driver.get(BASE + "/hotline/")
        assert driver.find_elements(By.CSS_SELECTOR, "header .account") != []
        step("a form without its token is refused")

        submit(driver, "header form button")
        assert driver.current_url.endswith("/hotline/login"), driver.current_url
        driver.get(BASE + "/hotline/")
        assert driver.current_url.endswith("/hotline/login"), driver.current_url
        step("the logout ends the session")
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
