// The web form framework's client script: post-backs, confirmations, asynchronous events, tab
// switching, tree expand and collapse, keyboard use, the lock overlay and fitting a wide form to
// a narrow screen. The page holds no
// inline script; everything here is driven by data attributes the server renders.
(function () {
  'use strict';
  var form = document.getElementById('IW_Form');
  if (!form) {
    return;
  }
  var body = document.body;
  var queue = Promise.resolve();

  // The framework's hidden fields; buttons share the name IW_Event, so look for the input.
  function field(name) {
    return form.querySelector('input[type="hidden"][name="' + name + '"]');
  }

  function lock() {
    if (form.hasAttribute('data-lock')) {
      body.classList.add('iw-locked');
    }
  }

  function showError(text) {
    var box = document.getElementById('IW_Error');
    box.textContent = text;
    box.hidden = !text;
  }

  // --- Trees: state travels in a hidden field named after the tree.
  function saveTree(tree) {
    var open = [];
    tree.querySelectorAll('li[aria-expanded="true"]').forEach(function (li) {
      open.push(li.getAttribute('data-i'));
    });
    var state = tree.querySelector('input[type="hidden"]');
    if (state) {
      state.value = 'o=' + open.join(',') + ';s=' + Math.round(tree.scrollTop);
    }
  }

  function saveTrees() {
    form.querySelectorAll('.iw-tree').forEach(saveTree);
  }

  function toggle(li, expand) {
    if (!li.hasAttribute('aria-expanded') || !li.querySelector(':scope > .iw-tg')) {
      return;
    }
    var open = li.getAttribute('aria-expanded') === 'true';
    if (expand === open) {
      return;
    }
    li.setAttribute('aria-expanded', open ? 'false' : 'true');
    var img = li.querySelector(':scope > img[data-alt]');
    if (img) {
      var other = img.getAttribute('data-alt');
      img.setAttribute('data-alt', img.getAttribute('src'));
      img.setAttribute('src', other);
    }
    saveTree(li.closest('.iw-tree'));
  }

  function visibleItems(tree) {
    return Array.prototype.filter.call(tree.querySelectorAll('li[role="treeitem"]'), function (li) {
      return li.offsetParent !== null;
    });
  }

  function focusItem(tree, li) {
    tree.querySelectorAll('li[tabindex="0"]').forEach(function (other) {
      other.setAttribute('tabindex', '-1');
    });
    li.setAttribute('tabindex', '0');
    li.focus();
  }

  function initTree(tree) {
    tree.scrollTop = parseInt(tree.getAttribute('data-scroll') || '0', 10);
    var first = tree.querySelector('li[aria-selected="true"]') ||
        tree.querySelector('li[role="treeitem"]');
    if (first) {
      first.setAttribute('tabindex', '0');
    }
  }

  // --- Post-backs and asynchronous events.
  function postBack(control, item) {
    field('IW_Event').value = control;
    field('IW_Item').value = item || '';
    if (form.requestSubmit) {
      form.requestSubmit();
    } else {
      saveTrees();
      lock();
      form.submit();
    }
  }

  function applyAnswer(answer) {
    if (answer.reload || answer.refused) {
      window.location.assign('/');
      return;
    }
    (answer.controls || []).forEach(function (control) {
      var element = document.getElementById(control.id);
      if (element) {
        element.outerHTML = control.html;
        var replaced = document.getElementById(control.id);
        if (replaced) {
          replaced.querySelectorAll('.iw-tree').forEach(initTree);
          if (replaced.classList.contains('iw-tree')) {
            initTree(replaced);
          }
        }
      }
    });
    showError(answer.error || '');
  }

  function asyncEvent(control) {
    saveTrees();
    var data = new URLSearchParams(new FormData(form));
    data.set('IW_Event', control);
    data.set('IW_Item', '');
    queue = queue.then(function () {
      return fetch('/async', {
        method: 'POST',
        credentials: 'same-origin',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: data.toString()
      }).then(function (response) {
        return response.json();
      }).then(applyAnswer).catch(function () {
        showError('The server could not be reached.');
      });
    });
  }

  form.addEventListener('submit', function (event) {
    var button = event.submitter;
    if (button && button.hasAttribute('data-confirm') &&
        !window.confirm(button.getAttribute('data-confirm'))) {
      event.preventDefault();
      return;
    }
    if (body.classList.contains('iw-locked')) {
      event.preventDefault();  // a submit is already on its way
      return;
    }
    saveTrees();
    lock();
  });

  form.addEventListener('click', function (event) {
    var target = event.target;
    var tab = target.closest('[role="tab"]');
    if (tab) {
      selectTab(tab);
      return;
    }
    var li = target.closest('li[role="treeitem"]');
    if (!li) {
      return;
    }
    var tree = li.closest('.iw-tree');
    if (target.classList.contains('iw-tg')) {
      toggle(li);
    } else if (tree.hasAttribute('data-click')) {
      postBack(tree.id, li.getAttribute('data-i'));
    }
  });

  form.addEventListener('change', function (event) {
    var group = event.target.closest('.iw-radio[data-submit]');
    if (group && event.target.type === 'radio') {
      postBack(group.id);
    }
  });

  form.addEventListener('keyup', function (event) {
    var target = event.target;
    if (target.getAttribute && target.getAttribute('data-async') === 'keyup') {
      asyncEvent(target.id);
    }
  });

  // --- Tabs: switched in the browser; the hidden field named after the control carries the
  // page index with every post-back.
  function selectTab(tab) {
    var control = tab.closest('.iw-tabs');
    control.querySelectorAll(':scope > .iw-tablist > [role="tab"]').forEach(function (other) {
      var selected = other === tab;
      other.setAttribute('aria-selected', selected ? 'true' : 'false');
      other.setAttribute('tabindex', selected ? '0' : '-1');
      var panel = document.getElementById(other.getAttribute('aria-controls'));
      if (panel) {
        panel.hidden = !selected;
      }
    });
    var index = parseInt(tab.id.slice(tab.id.lastIndexOf('-t') + 2), 10);
    control.querySelector(':scope > input[type="hidden"]').value = String(index);
  }

  form.addEventListener('keydown', function (event) {
    var target = event.target;
    var key = event.key;
    if (target.getAttribute('role') === 'tab') {
      var tabs = Array.prototype.slice.call(
          target.parentNode.querySelectorAll('[role="tab"]:not([disabled])'));
      var at = tabs.indexOf(target);
      var next = key === 'ArrowRight' ? tabs[(at + 1) % tabs.length]
          : key === 'ArrowLeft' ? tabs[(at - 1 + tabs.length) % tabs.length]
          : key === 'Home' ? tabs[0] : key === 'End' ? tabs[tabs.length - 1] : null;
      if (next) {
        event.preventDefault();
        selectTab(next);
        next.focus();
      }
      return;
    }
    if (target.getAttribute('role') !== 'treeitem') {
      return;
    }
    var tree = target.closest('.iw-tree');
    var items = visibleItems(tree);
    var index = items.indexOf(target);
    var expanded = target.getAttribute('aria-expanded');
    var handled = true;
    if (key === 'ArrowDown' && index + 1 < items.length) {
      focusItem(tree, items[index + 1]);
    } else if (key === 'ArrowUp' && index > 0) {
      focusItem(tree, items[index - 1]);
    } else if (key === 'Home' && items.length) {
      focusItem(tree, items[0]);
    } else if (key === 'End' && items.length) {
      focusItem(tree, items[items.length - 1]);
    } else if (key === 'ArrowRight' && expanded === 'false') {
      toggle(target, true);
    } else if (key === 'ArrowRight' && expanded === 'true' && items[index + 1]) {
      focusItem(tree, items[index + 1]);
    } else if (key === 'ArrowLeft' && expanded === 'true') {
      toggle(target, false);
    } else if (key === 'ArrowLeft' && target.parentNode.closest('li[role="treeitem"]')) {
      focusItem(tree, target.parentNode.closest('li[role="treeitem"]'));
    } else if ((key === 'Enter' || key === ' ') && tree.hasAttribute('data-click')) {
      postBack(tree.id, target.getAttribute('data-i'));
    } else {
      handled = false;
    }
    if (handled) {
      event.preventDefault();
    }
  });

  function reset() {
    // A page brought back by the browser's history must not replay the event it sent.
    field('IW_Event').value = '';
    field('IW_Item').value = '';
    body.classList.remove('iw-locked');
  }

  // --- A form wider than the window (a phone) is scaled down to fit its width, instead of the
  // page being laid out wider than the screen.
  function fitWidth() {
    body.style.zoom = '';
    var needed = form.scrollWidth + 2 * form.getBoundingClientRect().left;
    var scale = Math.min(1, document.documentElement.clientWidth / needed);
    body.style.zoom = scale < 1 ? String(scale) : '';
  }

  form.querySelectorAll('.iw-tree').forEach(initTree);
  fitWidth();
  window.addEventListener('resize', fitWidth);
  window.addEventListener('pageshow', reset);
  window.addEventListener('load', function () {
    body.classList.remove('iw-loading');
  });
  if (document.readyState === 'complete') {
    body.classList.remove('iw-loading');
  }
})();
